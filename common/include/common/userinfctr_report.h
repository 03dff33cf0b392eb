#pragma once
// Control report of a bridge: 32 bytes in the bridge envelope (magic, length, CRC-32).
// The layout is the wire layout.

#include <cstddef>
#include <cstdint>

struct USERINFCTR_REPORT_STRUCT {
    uint32_t Magic;          // 0: 0x20180205
    uint32_t Length;         // 4: 32
    uint8_t PacketType;      // 8: 0xF0 in a full report sent by the host
    uint8_t Reserved9[3];    // 9
    uint32_t BaudRate;       // 12: serial bit rate of the bridge
    uint16_t Format;         // 16: bits 0-1 ByteSize, 2-3 StopBits, 4-5 Parity_mod, 6 Parity_en, 7-8 flow_ctrl
    uint8_t Reserved18[6];   // 18
    uint16_t IoWord;         // 24: four 4-bit IO nibbles, nibble 0 in bits 0-3
    uint8_t Reserved26[2];   // 26
    uint32_t Crc;            // 28: CRC-32 of bytes 0-27
};

static_assert(sizeof(USERINFCTR_REPORT_STRUCT) == 32);
static_assert(offsetof(USERINFCTR_REPORT_STRUCT, BaudRate) == 12);
static_assert(offsetof(USERINFCTR_REPORT_STRUCT, Format) == 16);
static_assert(offsetof(USERINFCTR_REPORT_STRUCT, IoWord) == 24);
static_assert(offsetof(USERINFCTR_REPORT_STRUCT, Crc) == 28);
