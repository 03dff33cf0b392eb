#pragma once
// A serial device that exists but that this user may not open (its open failed with
// EACCES or EPERM), as the link library's port search last met it. The library fills it
// for CZelkConnectCApp::GetComPortRefusalC; a fixed 256-byte record like its others.

#include <cstddef>
#include <cstdint>

struct COM_PORT_REFUSAL_STRUCT {
    int32_t ComPort;       // 0: COM number 1 to 256
    int32_t Error;         // 4: errno of the refused open, EACCES or EPERM
    uint32_t Refusals;     // 8: refusals met so far; a new one is told by a new count
    char DevicePath[244];  // 12: NUL-terminated device path, cut to 243 bytes
};

static_assert(sizeof(COM_PORT_REFUSAL_STRUCT) == 256);
static_assert(offsetof(COM_PORT_REFUSAL_STRUCT, Error) == 4);
static_assert(offsetof(COM_PORT_REFUSAL_STRUCT, Refusals) == 8);
static_assert(offsetof(COM_PORT_REFUSAL_STRUCT, DevicePath) == 12);
