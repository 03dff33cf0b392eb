#pragma once
// The envelope every discovery and control packet of a bridge travels in: magic
// 0x20180205, the total length, the payload and a CRC-32 of everything before it. Pure
// functions over byte spans; the bridge's own code, independent of the host's.

#include <cstddef>
#include <cstdint>

namespace devsim {

inline constexpr uint32_t kBridgeMagic = 0x20180205;
/// Magic, length and CRC: nothing shorter is an envelope.
inline constexpr size_t kEnvelopeMinSize = 12;

/// Reflected CRC-32 (polynomial 0xEDB88320) starting from 0x5A5A5A5A, without the final
/// inversion of the usual CRC-32.
uint32_t bridgeCrc(const uint8_t* bytes, size_t count);

/// Writes the magic, the length (= size) and the CRC of bytes 0 to size - 5 into the
/// packet; false (nothing written) when size is below 12.
bool sealEnvelope(uint8_t* packet, size_t size);

/// True when the packet is at least 12 bytes long and its last four bytes hold the CRC
/// of the rest. Magic and length are not looked at (the control stream parser does).
bool envelopeCrcValid(const uint8_t* packet, size_t size);

/// Little-endian field access inside a packet.
uint16_t readLe16(const uint8_t* at);
uint32_t readLe32(const uint8_t* at);
void writeLe16(uint8_t* at, uint16_t value);
void writeLe32(uint8_t* at, uint32_t value);

}  // namespace devsim
