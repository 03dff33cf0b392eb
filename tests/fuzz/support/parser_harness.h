#pragma once
// What the three receive-parser targets share: the first three bytes of an input set the
// record up (acquisition on or off, trigger, channels, time base, ring positions near a
// wrap, mean divisor, stream mask), the rest is the device's byte stream. The stream is
// parsed whole and then again, from the same start, in pieces cut at points drawn from
// the input; both runs must leave the same record (outside the trace line that names each
// read's size), the same ring contents and the same parser statistics.

#include <cstddef>
#include <cstdint>

namespace fuzz {

enum class ParsedFamily { Stream, Block, Packet };

/// Bytes of an input that set the record up before the stream.
inline constexpr size_t kSetUpBytes = 3;

/// Runs one input through the family's parser whole and in pieces, checks both agree.
void checkWholeAgainstPieces(ParsedFamily family, const uint8_t* data, size_t size);

}  // namespace fuzz
