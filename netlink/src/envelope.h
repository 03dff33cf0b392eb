#pragma once
// The bridge packet envelope that wraps every discovery and control-channel packet:
// magic (bytes 0-3), total length (4-7), payload, CRC-32 of everything before it (last
// four bytes), all little-endian. Pure functions over byte spans.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lanvoy {

inline constexpr uint32_t kEnvelopeMagic = 0x20180205;
/// The bridges seed their CRC-32 with this value and apply no final inversion.
inline constexpr uint32_t kEnvelopeCrcInit = 0x5A5A5A5A;
/// Magic, length and checksum: nothing shorter is built or accepted.
inline constexpr size_t kEnvelopeMinSize = 12;

/// Table-driven reflected CRC-32 (polynomial 0xEDB88320) from `init`, no final inversion.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t init = kEnvelopeCrcInit);

/// Writes magic, length (= packet size) and checksum into the packet; false (packet
/// untouched) when it is shorter than kEnvelopeMinSize.
bool buildEnvelope(std::span<uint8_t> packet);

/// True when the packet is at least kEnvelopeMinSize long and its checksum matches.
/// Magic and length field are deliberately not examined: the bridges do not either.
bool checkEnvelope(std::span<const uint8_t> packet);

}  // namespace lanvoy
