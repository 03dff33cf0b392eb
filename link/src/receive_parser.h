#pragma once
// The receive parsers: bytes from a device become samples in the rings and device state.
// One parser per device family; each is a push parser that keeps its state between calls.

#include <cstddef>
#include <cstdint>

namespace zelk {

/// Stream family: status replies and sample bytes between frames.
void parseStream(const uint8_t* bytes, size_t count);
/// Block family: status replies and checksummed data blocks.
void parseBlock(const uint8_t* bytes, size_t count);
/// Packet family: packet headers, sample runs, extended identification bodies.
void parsePacketStream(const uint8_t* bytes, size_t count);
/// Packet mode on a COM port: reads what the port holds and parses it as a packet stream.
void readAndParsePacketPort();
/// Once per serial tick: drops half-received status replies of a silent link and times
/// out the block parser.
void ageSerialParsers();
/// Clears the seven link statistics of the packet parser.
void clearPacketStatistics();

void resetReceiveParser();

}  // namespace zelk
