#pragma once
// Time per division by time base index, and the sample rate a device derives from it:
// a screen is 16 divisions and holds D samples per channel, so one channel is sampled
// D times every 16 divisions.

#include <cstdint>

namespace devsim {

/// Highest time base index a request carries (the host caps it at 38).
inline constexpr uint32_t kMaxRequestTimebase = 38;
/// Divisions across one screen.
inline constexpr uint32_t kDivisionsPerScreen = 16;

/// Time per division of index (0 to 53) in nanoseconds; indices past 53 count as 53.
uint64_t timebaseNs(uint32_t index);

/// A per-channel sample rate as an exact fraction: samplesPerSecond = num / den.
struct SampleRate {
    uint64_t num;
    uint64_t den;
};

/// Rate at which a device with samplesPerScreen samples per screen acquires at index.
SampleRate sampleRateFor(uint32_t index, uint32_t samplesPerScreen);

/// Samples one channel acquires in elapsedMs milliseconds (rounded down).
uint64_t samplesIn(const SampleRate& rate, uint64_t elapsedMs);

}  // namespace devsim
