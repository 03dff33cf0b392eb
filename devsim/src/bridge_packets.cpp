/*
 * Reads a discovery request, builds the discovery reply and the control report, and decodes
 * control packets from the host. Both builders start from a zeroed array, write fields at fixed
 * offsets and call sealEnvelope last, once all other bytes are in place. Bytes not written stay
 * zero.
 */
#include "devsim/bridge_packets.h"

#include <algorithm>
#include <cstring>

#include "devsim/bridge_envelope.h"

namespace devsim {
namespace {

constexpr char kFindText[8] = "FindDev";  // with its NUL
constexpr size_t kFindTextOffset = 16;

// Offsets inside the device record.
constexpr size_t kMac = 0, kIp = 6, kDataPort = 12, kControlPort = 14, kModel = 36, kVersionSecond = 48,
                 kVersionFirst = 50, kIdle = 52, kName = 56;

// Text longer than max is cut. The target must be zeroed beforehand, since no NUL is written here.
void putText(uint8_t* at, const std::string& text, size_t max) {
    std::memcpy(at, text.data(), std::min(text.size(), max));  // the zeros after it end the text
}

}  // namespace

std::optional<DiscoveryRequest> parseDiscoveryRequest(const uint8_t* bytes, size_t size) {
    // The size test stands first, so the reads at fixed offsets run only on a datagram of the full
    // length.
    if (size != kDiscoveryRequestSize || readLe32(bytes) != kBridgeMagic || readLe32(bytes + 4) != size ||
        !envelopeCrcValid(bytes, size) || std::memcmp(bytes + kFindTextOffset, kFindText, sizeof kFindText) != 0)
        return std::nullopt;
    DiscoveryRequest r;
    // The address is copied as raw bytes and keeps its order, while the port is read as
    // little-endian.
    std::memcpy(&r.hostAddress, bytes + 8, 4);
    r.hostPort = readLe16(bytes + 14);
    return r;
}

std::array<uint8_t, kDiscoveryReplySize> buildDiscoveryReply(const BridgeIdentity& id, uint32_t address,
                                                             uint16_t dataPort, uint16_t controlPort) {
    std::array<uint8_t, kDiscoveryReplySize> p{};
    std::memcpy(&p[8], &address, 4);
    writeLe16(&p[14], kDiscoveryPort);
    uint8_t* r = &p[kDiscoveryRecordOffset];
    std::memcpy(r + kMac, id.mac.data(), id.mac.size());
    std::memcpy(r + kIp, &address, 4);
    writeLe16(r + kDataPort, dataPort);
    writeLe16(r + kControlPort, controlPort);
    putText(r + kModel, id.model, kModelTextMax);
    writeLe16(r + kVersionSecond, id.versionSecond);
    writeLe16(r + kVersionFirst, id.versionFirst);
    writeLe16(r + kIdle, id.idleTime);
    putText(r + kName, id.name, kDeviceNameMax);
    sealEnvelope(p.data(), p.size());
    return p;
}

std::array<uint8_t, kControlReportSize> buildControlReport(const LineSettings& line) {
    std::array<uint8_t, kControlReportSize> p{};
    p[8] = kBridgeReportType;
    writeLe32(&p[12], line.bitRate);
    writeLe16(&p[16], line.format);
    writeLe16(&p[24], line.ioWord);
    sealEnvelope(p.data(), p.size());
    return p;
}

// Tests neither magic nor CRC, so the packet must have passed the envelope checks already. Size is
// compared before packet[8] is read, and a packet of another size or type leaves the default kind.
ControlPacket decodeControlPacket(const uint8_t* packet, size_t size) {
    ControlPacket c;
    if (size == kHeartbeatSize && packet[8] == kHeartbeatType) {
        c.kind = ControlPacket::Kind::Heartbeat;
    } else if (size == kControlReportSize && packet[8] == kFullReportType) {
        c.kind = ControlPacket::Kind::FullReport;
        c.settings.bitRate = readLe32(packet + 12);
        c.settings.format = readLe16(packet + 16);
        c.settings.ioWord = readLe16(packet + 24);
    }
    return c;
}

}  // namespace devsim
