#pragma once
// Where a fuzz input is cut into the pieces that a port or socket could have delivered it
// in. The cuts are drawn from a hash of the input itself, so that the same input is always
// cut the same way (a crash replays exactly) and the input stays the plain bytes a device
// sends.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

/// FNV-1a of the bytes.
uint64_t hashOf(const uint8_t* data, size_t size);

/// Lengths of the pieces, summing to size: two to eight pieces cut at drawn points, or,
/// for one input in eight of at most 512 bytes, one byte per piece.
std::vector<size_t> pieceLengths(const uint8_t* data, size_t size);

}  // namespace fuzz
