#pragma once
// Bytes of bridge packets worked out in the tests themselves: a bitwise CRC-32 written
// here (not the library's table) and builders for the packets a bridge sends.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace nettest {

/// Reflected CRC-32, polynomial 0xEDB88320, bit by bit; no final inversion.
inline uint32_t bitwiseCrc(const uint8_t* bytes, size_t count, uint32_t crc = 0x5A5A5A5A) {
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

inline void putLe32(std::vector<uint8_t>& packet, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) packet[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

/// Magic 05 02 18 20, length, and the CRC of everything before the last four bytes.
inline void seal(std::vector<uint8_t>& packet) {
    putLe32(packet, 0, 0x20180205);
    putLe32(packet, 4, static_cast<uint32_t>(packet.size()));
    putLe32(packet, packet.size() - 4, bitwiseCrc(packet.data(), packet.size() - 4));
}

/// Re-computes only the CRC (for packets whose head is deliberately odd).
inline void resealCrcOnly(std::vector<uint8_t>& packet) {
    putLe32(packet, packet.size() - 4, bitwiseCrc(packet.data(), packet.size() - 4));
}

struct ReplyFields {
    std::string model = "Zelk-NB1";
    std::string name = "bench bridge";
    uint8_t ip[4] = {127, 0, 0, 2};
    uint16_t dataPort = 5001;
    uint16_t controlPort = 5002;
    uint16_t idle = 7;
};

/// A discovery reply of `size` bytes (112 is the right one) with a valid CRC; the
/// record sits at bytes 16-107 of it (cut off in a shorter one).
inline std::vector<uint8_t> discoveryReply(const ReplyFields& f, size_t size = 112) {
    std::vector<uint8_t> packet(std::max<size_t>(size, 112), 0);
    const size_t r = 16;
    const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::memcpy(&packet[r + 0], mac, 6);
    std::memcpy(&packet[r + 6], f.ip, 4);
    packet[r + 12] = static_cast<uint8_t>(f.dataPort);
    packet[r + 13] = static_cast<uint8_t>(f.dataPort >> 8);
    packet[r + 14] = static_cast<uint8_t>(f.controlPort);
    packet[r + 15] = static_cast<uint8_t>(f.controlPort >> 8);
    std::memcpy(&packet[r + 36], f.model.data(), std::min<size_t>(f.model.size(), 12));
    packet[r + 52] = static_cast<uint8_t>(f.idle);
    packet[r + 53] = static_cast<uint8_t>(f.idle >> 8);
    std::memcpy(&packet[r + 56], f.name.data(), std::min<size_t>(f.name.size(), 35));
    packet.resize(size);
    seal(packet);
    return packet;
}

/// A control report: bit rate at 12-15, format word at 16-17, IO word at 24-25.
inline std::vector<uint8_t> controlReport(uint32_t baud, uint16_t format, uint16_t io) {
    std::vector<uint8_t> packet(32, 0);
    putLe32(packet, 12, baud);
    packet[16] = static_cast<uint8_t>(format);
    packet[17] = static_cast<uint8_t>(format >> 8);
    packet[24] = static_cast<uint8_t>(io);
    packet[25] = static_cast<uint8_t>(io >> 8);
    seal(packet);
    return packet;
}

}  // namespace nettest
