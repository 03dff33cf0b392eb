#pragma once
// The device status that every family reports: a status reply (stream and block families)
// or the status record inside a packet header (packet family). A valid one reloads the
// link watchdog and carries the device's samples per screen, its trigger point, the stream
// channel and the stream mask.

#include <cstdint>

#include "common/t_ss_drives.h"

namespace zelk {

/// What a valid status, and every byte of a status reply being received, reloads the link
/// watchdog ClockConnectHardware with (30 ms ticks: 15 s).
inline constexpr int32_t kWatchdogReload = 500;

/// Checks the status reply held in ReplyBytes[1..6] and applies it; BadReplies counts a
/// failed check.
void applyStatusReply(T_ssDrives_& r);

/// Traces (type 3), checks and applies the 8-byte status record of a packet header.
void applyStatusRecord(T_ssDrives_& r, const uint8_t* record);

}  // namespace zelk
