#pragma once
// The packets of a bridge's discovery and control protocol, as the bridge sees them:
// the host's discovery request and control packets are checked and decoded, the
// discovery reply and the control report are built. Pure functions: bytes in, values
// out, values in, bytes out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace devsim {

/// UDP port on which a bridge hears discovery requests.
inline constexpr uint16_t kDiscoveryPort = 8991;
inline constexpr size_t kDiscoveryRequestSize = 28;
inline constexpr size_t kDiscoveryReplySize = 112;
inline constexpr size_t kDiscoveryRecordOffset = 16;  // the 92-byte device record
inline constexpr size_t kControlReportSize = 32;
inline constexpr size_t kHeartbeatSize = 20;
inline constexpr size_t kModelTextMax = 11;   // characters; the field holds 12 with the NUL
inline constexpr size_t kDeviceNameMax = 35;  // characters; the field holds 36 with the NUL
/// Byte 8 of a control packet.
inline constexpr uint8_t kHeartbeatType = 0x01;
inline constexpr uint8_t kFullReportType = 0xF0;   // a report the host wants applied
inline constexpr uint8_t kBridgeReportType = 0x02; // the bridge's own reports (the host ignores it)

/// What the host's discovery request says about the host.
struct DiscoveryRequest {
    uint32_t hostAddress;  // bytes 8-11, network order
    uint16_t hostPort;     // bytes 14-15
};

/// A discovery request: exactly 28 bytes, magic, length 28, "FindDev" and its NUL at
/// bytes 16-23 and a matching CRC; nothing for anything else.
std::optional<DiscoveryRequest> parseDiscoveryRequest(const uint8_t* bytes, size_t size);

/// How a bridge describes itself in its discovery reply.
struct BridgeIdentity {
    std::array<uint8_t, 6> mac{0x02, 0x5A, 0x45, 0x00, 0x00, 0x01};
    std::string model = "Zelk-SE2";  // at most 11 characters go out; the host's tag is "Zelk"
    uint16_t versionFirst = 1;
    uint16_t versionSecond = 6;
    uint16_t idleTime = 10;          // the host offers a bridge only from 5 on
    std::string name = "ZelkBridge"; // at most 35 characters go out
};

/// The 112-byte reply: envelope head, bytes 8-11 the bridge's address, 14-15 the
/// discovery port, then the device record (MAC, address, data and control ports, model
/// text, versions, idle time, name) at bytes 16-107 and the CRC. Addresses in network
/// order; text beyond its field is cut.
std::array<uint8_t, kDiscoveryReplySize> buildDiscoveryReply(const BridgeIdentity& identity, uint32_t address,
                                                             uint16_t dataPort, uint16_t controlPort);

/// The serial side of a bridge as control reports carry it.
struct LineSettings {
    uint32_t bitRate = 115200;
    uint16_t format = 0x0003;  // bits 0-1 ByteSize, 2-3 StopBits, 4-5 Parity_mod, 6 Parity_en, 7-8 flow_ctrl
    uint16_t ioWord = 0x000B;  // four IO nibbles; nibble 0 is the line the host drives
    bool operator==(const LineSettings&) const = default;
};

/// The bridge's 32-byte report: type 0x02, bit rate at 12, format at 16, IO word at 24.
std::array<uint8_t, kControlReportSize> buildControlReport(const LineSettings& line);

/// One packet the host sent on the control channel.
struct ControlPacket {
    enum class Kind { Heartbeat, FullReport, Unknown } kind = Kind::Unknown;
    LineSettings settings;  // of a full report
};

/// Decodes a whole control packet whose envelope was checked: 20 bytes of type 1 are a
/// heartbeat, 32 bytes of type 0xF0 a full report, anything else is unknown.
ControlPacket decodeControlPacket(const uint8_t* packet, size_t size);

}  // namespace devsim
