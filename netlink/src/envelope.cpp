/*
 * Frames outgoing packets and verifies incoming ones with the same CRC-32, computed over
 * everything except the last four bytes. The lookup table holds the result of eight shift steps
 * for each byte value, so crc32 needs one lookup per byte.
 */
#include "envelope.h"

#include <array>

#include "le_bytes.h"

namespace lanvoy {
namespace {

constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Built by the compiler, so there is no first-use set-up to get wrong.
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t init) {
    uint32_t crc = init;
    for (uint8_t byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc;
}

bool buildEnvelope(std::span<uint8_t> packet) {
    if (packet.size() < kEnvelopeMinSize) return false;
    putLe32(packet.data(), kEnvelopeMagic);
    putLe32(packet.data() + 4, static_cast<uint32_t>(packet.size()));
    const size_t crcAt = packet.size() - 4;
    // Comes last because it covers magic, length and payload: bytes 0 to 23 of a 28-byte packet.
    putLe32(packet.data() + crcAt, crc32(packet.first(crcAt)));
    return true;
}

bool checkEnvelope(std::span<const uint8_t> packet) {
    // Must precede the subtraction, which for a 3-byte packet would wrap to a huge offset.
    if (packet.size() < kEnvelopeMinSize) return false;
    const size_t crcAt = packet.size() - 4;
    return getLe32(packet.data() + crcAt) == crc32(packet.first(crcAt));
}

}  // namespace lanvoy
