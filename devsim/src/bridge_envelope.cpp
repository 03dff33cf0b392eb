/*
 * Wraps bridge packets in an envelope: a magic word, the total size at offset 4, and in the last
 * four bytes a CRC over everything before them. Numbers are assembled byte by byte in
 * little-endian order, so neither alignment nor the machine's byte order matters.
 */
#include "devsim/bridge_envelope.h"

#include <array>

namespace devsim {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;
constexpr uint32_t kCrcStart = 0x5A5A5A5A;

constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

// Table-driven reflected CRC-32, but with its own start value and no final inversion, so a stock
// CRC-32 routine gives different results.
uint32_t bridgeCrc(const uint8_t* bytes, size_t count) {
    uint32_t crc = kCrcStart;
    for (size_t i = 0; i < count; ++i) crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// The payload must be in place beforehand, and the CRC is written last because it covers the magic
// and size.
bool sealEnvelope(uint8_t* packet, size_t size) {
    if (size < kEnvelopeMinSize) return false;
    writeLe32(packet, kBridgeMagic);
    writeLe32(packet + 4, static_cast<uint32_t>(size));
    writeLe32(packet + size - 4, bridgeCrc(packet, size - 4));
    return true;
}

bool envelopeCrcValid(const uint8_t* packet, size_t size) {
    return size >= kEnvelopeMinSize && readLe32(packet + size - 4) == bridgeCrc(packet, size - 4);
}

uint16_t readLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t readLe32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void writeLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void writeLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace devsim
