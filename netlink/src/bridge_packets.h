#pragma once
// The fixed packets the library sends to a bridge, built whole (envelope included).
// Pure functions.

#include <array>
#include <cstddef>
#include <cstdint>

namespace lanvoy {

inline constexpr size_t kDiscoveryRequestSize = 28;
inline constexpr size_t kDiscoveryReplySize = 112;
/// Where the bridge record sits inside a discovery reply.
inline constexpr size_t kDiscoveryRecordOffset = 16;
inline constexpr size_t kControlReportSize = 32;
inline constexpr size_t kHeartbeatSize = 20;
inline constexpr size_t kTestPacketSize = 20;
/// Byte 8 of a full control report sent by the host.
inline constexpr uint8_t kFullReportType = 0xF0;

/// Discovery request: local address (network order, as in s_addr), "FindDev", and the
/// discovery socket's local port (host-order number, sent little-endian).
std::array<uint8_t, kDiscoveryRequestSize> buildDiscoveryRequest(uint32_t localAddress, uint16_t localPort);

/// Heartbeat of the control channel: byte 8 = 1, bytes 9-15 = 0.
std::array<uint8_t, kHeartbeatSize> buildHeartbeat();

/// Test packet of the data channel: "TEST", then 1 and 1 as 16-bit words.
std::array<uint8_t, kTestPacketSize> buildTestPacket();

}  // namespace lanvoy
