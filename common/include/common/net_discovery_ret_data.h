#pragma once
// Description of one serial-to-Ethernet bridge, as carried in bytes 16 to 107 of a
// discovery reply. The layout is the wire layout: offsets are fixed and the record is
// copied as a block between the two libraries and the program.

#include <cstddef>
#include <cstdint>

struct NET_DISCOVERY_RET_DATA_STRUCT {
    uint8_t Mac[6];           // 0
    uint8_t Ip[4];            // 6: IPv4 address, first octet first
    uint8_t Reserved10[2];    // 10
    uint16_t DataPort;        // 12: TCP port of the data channel (host order)
    uint16_t ControlPort;     // 14: TCP port of the control channel (host order)
    uint8_t Reserved16[20];   // 16
    char ModelText[12];       // 36: NUL-terminated
    uint16_t VersionSecond;   // 48: second number printed after the model text
    uint16_t VersionFirst;    // 50: first number printed after the model text
    uint16_t IdleTime;        // 52
    uint8_t Reserved54[2];    // 54
    char DeviceName[36];      // 56: NUL-terminated
};

static_assert(sizeof(NET_DISCOVERY_RET_DATA_STRUCT) == 92);
static_assert(offsetof(NET_DISCOVERY_RET_DATA_STRUCT, DataPort) == 12);
static_assert(offsetof(NET_DISCOVERY_RET_DATA_STRUCT, ModelText) == 36);
static_assert(offsetof(NET_DISCOVERY_RET_DATA_STRUCT, IdleTime) == 52);
static_assert(offsetof(NET_DISCOVERY_RET_DATA_STRUCT, DeviceName) == 56);
