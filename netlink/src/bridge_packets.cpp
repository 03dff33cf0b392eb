/*
 * Lays out each packet in a zero-filled array, so bytes not written are sent as 0. buildEnvelope
 * has to come last because its checksum covers the payload.
 */
#include "bridge_packets.h"

#include <cstring>

#include "envelope.h"
#include "le_bytes.h"

namespace lanvoy {

std::array<uint8_t, kDiscoveryRequestSize> buildDiscoveryRequest(uint32_t localAddress, uint16_t localPort) {
    std::array<uint8_t, kDiscoveryRequestSize> packet{};
    std::memcpy(packet.data() + 8, &localAddress, 4);  // already in network order
    putLe16(packet.data() + 14, localPort);
    // Fills bytes 16 to 23, right up to the checksum at 24 to 27, which would overwrite the end of
    // a longer text.
    std::memcpy(packet.data() + 16, "FindDev", 8);     // with its terminating 0
    buildEnvelope(packet);
    return packet;
}

std::array<uint8_t, kHeartbeatSize> buildHeartbeat() {
    std::array<uint8_t, kHeartbeatSize> packet{};
    packet[8] = 1;
    buildEnvelope(packet);
    return packet;
}

std::array<uint8_t, kTestPacketSize> buildTestPacket() {
    std::array<uint8_t, kTestPacketSize> packet{};
    std::memcpy(packet.data() + 8, "TEST", 4);
    putLe16(packet.data() + 12, 1);
    putLe16(packet.data() + 14, 1);
    buildEnvelope(packet);
    return packet;
}

}  // namespace lanvoy
