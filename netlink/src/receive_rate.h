#pragma once
// The receive rate shown in the "R[...]" info text.

#include <cstdint>

namespace lanvoy {

/// Bytes per second over elapsedMs, truncated; 0 when no time has passed, and at most
/// INT32_MAX (a burst right after the rate start).
int32_t receiveRate(uint32_t byteTotal, uint32_t elapsedMs);

}  // namespace lanvoy
