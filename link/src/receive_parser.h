#pragma once
// The receive parsers: bytes from a device become samples in the rings and device state.
// One parser per device family; each is a push parser that keeps its state between calls.

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/t_ss_drives.h"
#include "platform/serial_port.h"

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

/// Most bytes a tick reads from the port, so that a flood cannot hold up the GUI thread:
/// about ten times what 2,000,000 bit/s carries in a tick.
inline constexpr size_t kSerialReadMax = 65536;
/// Reads what the port has received, until it reports nothing queued or kSerialReadMax
/// bytes have been read, each read only for the count the driver reports queued; empty
/// when there is no port or its state cannot be read. The bytes stay valid until the next
/// call. Input the driver counted as lost or damaged is added to LinkInfo's
/// InputOverruns and InputFramingErrors. The caller holds g_serial.mutex, on the GUI thread.
std::span<const uint8_t> readSerialInput(platform::SerialPort* port);

/// The packet parser's link statistics.
struct PacketStatistics {
    uint32_t lengthErrors = 0;
    uint32_t checksumErrors = 0;
    uint32_t packets = 0;
    int32_t packetErrorPercent = 0;
    uint32_t errorBytes = 0;
    uint32_t bytesReceived = 0;
    int32_t byteErrorPercent = 0;
};

/// A copy of the packet parser's link statistics.
PacketStatistics packetStatistics();
/// Block family: data blocks begun since the last valid one.
int32_t blocksSinceValid();

// Per-family parts (stream_parser.cpp, block_parser.cpp, packet_parser.cpp).
/// The stream parser's share of ageSerialParsers.
void ageStreamParser(const T_ssDrives_& r);
/// The block parser's share of ageSerialParsers.
void ageBlockParser(const T_ssDrives_& r);
/// Puts one family's parser back as at load.
void resetStreamParser();
/// Puts one family's parser back as at load.
void resetBlockParser();
/// Puts one family's parser back as at load.
void resetPacketParser();

/// Puts every parser, the trigger's previous samples and the means back as at load.
void resetReceiveParser();

}  // namespace zelk
