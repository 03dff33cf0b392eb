#include "devsim/timebase.h"

namespace devsim {
namespace {

// Indices below 38 step 1-2-4-5 within each decade of nanoseconds.
constexpr uint64_t kMantissa[4] = {1, 2, 4, 5};
// From index 38 on: 4 s times these factors.
constexpr uint64_t kSlowFactor[16] = {1, 2, 4, 5, 10, 15, 25, 50, 100, 125, 225, 450, 900, 1800, 2700, 3600};
constexpr uint32_t kFirstSlowIndex = 38;
constexpr uint32_t kLastIndex = 53;
constexpr uint64_t kNsPerSecond = 1000000000ULL;

}  // namespace

uint64_t timebaseNs(uint32_t index) {
    if (index > kLastIndex) index = kLastIndex;
    if (index >= kFirstSlowIndex) return 4 * kNsPerSecond * kSlowFactor[index - kFirstSlowIndex];
    uint64_t ns = kMantissa[index % 4];
    for (uint32_t d = 0; d < index / 4; ++d) ns *= 10;
    return ns;
}

SampleRate sampleRateFor(uint32_t index, uint32_t samplesPerScreen) {
    return SampleRate{uint64_t{samplesPerScreen} * kNsPerSecond, kDivisionsPerScreen * timebaseNs(index)};
}

uint64_t samplesIn(const SampleRate& rate, uint64_t elapsedMs) {
    // 128-bit product: the fastest index acquires 10^11 samples per second.
    const unsigned __int128 n = static_cast<unsigned __int128>(elapsedMs) * rate.num;
    return static_cast<uint64_t>(n / (static_cast<unsigned __int128>(rate.den) * 1000));
}

}  // namespace devsim
