#pragma once
// The message-definition record: timer ids and window-message numbers that the program
// hands to the link library, which copies it and hands it on to the network library.
// 119 little-endian 32-bit words; the connect query points the main window at the link
// library's copy, whose ConnectAnswer word (byte 48) the window sets to 1 to accept.

#include <cstddef>
#include <cstdint>

struct DATA_CONNECT_MSG_DEF_STRUCT {
    int32_t NetTimerId;        // word 0: timer the network library kills at its DeInit
    int32_t LinkTimerId;       // word 1: the link library's 30 ms timer; 0 = no timer
    int32_t UdpSocketMsg;      // word 2: events of the UDP discovery socket
    int32_t CtrlSocketMsg;     // word 3: events of the TCP control socket
    int32_t DataSocketMsg;     // word 4: events of the TCP data socket
    int32_t DiscoveryMsg;      // word 5: notification, a discovery reply was accepted
    int32_t ControlReportMsg;  // word 6: notification, a control report arrived
    int32_t DataMsg;           // word 7: notification, bytes arrived on the data channel
    int32_t InfoMsg;           // word 8: notification, a new info text
    int32_t ConnectQueryMsg;   // word 9: query to the main window, connect to this device?
    int32_t Reserved10;
    int32_t Reserved11;
    int32_t ConnectAnswer;     // word 12: the main window writes 1 to accept
    int32_t NotifyParam;       // word 13: byte count of DataMsg, type of InfoMsg
    int32_t Reserved14;
    char DeviceTag[64];        // byte 60: NUL-terminated model-text prefix discovery accepts
    int32_t Reserved[88];
};

static_assert(sizeof(DATA_CONNECT_MSG_DEF_STRUCT) == 476);
static_assert(offsetof(DATA_CONNECT_MSG_DEF_STRUCT, ConnectAnswer) == 48);
static_assert(offsetof(DATA_CONNECT_MSG_DEF_STRUCT, NotifyParam) == 52);
static_assert(offsetof(DATA_CONNECT_MSG_DEF_STRUCT, DeviceTag) == 60);
