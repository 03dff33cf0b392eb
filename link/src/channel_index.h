#pragma once
// Channel indices and counts read from the record. The program writes them, and a capture
// file may restore any value into them, so every one is brought into range before it
// indexes a per-channel array: one compare each.

#include <cstdint>

#include "common/t_ss_drives.h"

namespace zelk {

/// A channel slot index read from the record: kept as it is inside the nine slots, 0
/// outside them (StreamChannel, TriggerChannel, CurrentChannel).
inline int32_t slotOf(int32_t channel) { return uint32_t(channel) < uint32_t(kChannelSlots) ? channel : 0; }

/// ChannelCount limited to 0..8.
inline int32_t channelCountOf(const T_ssDrives_& r) {
    const int32_t n = r.ChannelCount;
    return n < 0 ? 0 : n > kMaxChannels ? kMaxChannels : n;
}

/// Bit 0 of RunFlags: live acquisition.
inline bool acquiring(const T_ssDrives_& r) { return (r.RunFlags & 1) != 0; }

}  // namespace zelk
