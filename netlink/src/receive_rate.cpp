/*
 * Computes a clamped byte rate.
 */
#include "receive_rate.h"

#include <cstdint>
#include <limits>

namespace lanvoy {

int32_t receiveRate(uint32_t byteTotal, uint32_t elapsedMs) {
    if (elapsedMs == 0) return 0;
    double rate = byteTotal / (elapsedMs * 0.001);
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    // Tested before the cast, which is undefined out of range: 3000000 bytes in 1 ms give 3e9.
    return rate >= kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(rate);
}

}  // namespace lanvoy
