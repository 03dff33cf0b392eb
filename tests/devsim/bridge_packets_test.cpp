// The bridge's packets against bytes laid out by hand: the CRC, the 112-byte discovery
// reply, the 32-byte control report, and which host packets are taken (discovery
// requests, heartbeats, full reports) and which are not.

#include "devsim/bridge_packets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "bridge_host.h"
#include "devsim/bridge_envelope.h"

namespace {

using bridgehost::putCrc;
using bridgehost::putLe;

// MAC 02:11:22:33:44:55, 127.0.0.2, data port 5001 (0x1389), control port 5002, model
// "Zelk-SE2", versions 1 and 6, idle time 10, name "bench bridge"; CRC worked out apart.
const std::vector<uint8_t> kReply = {
    0x05, 0x02, 0x18, 0x20, 0x70, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x02, 0x00, 0x00, 0x1F, 0x23,
    0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x7F, 0x00, 0x00, 0x02, 0x00, 0x00, 0x89, 0x13, 0x8A, 0x13,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x5A, 0x65, 0x6C, 0x6B, 0x2D, 0x53, 0x45, 0x32, 0x00, 0x00, 0x00, 0x00,
    0x06, 0x00, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x62, 0x65, 0x6E, 0x63, 0x68, 0x20, 0x62, 0x72,
    0x69, 0x64, 0x67, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x95, 0x57, 0xF2, 0x82,
};

// The host's request from 127.0.0.1, port 8991.
const std::vector<uint8_t> kRequest = {
    0x05, 0x02, 0x18, 0x20, 0x1C, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x1F, 0x23,
    0x46, 0x69, 0x6E, 0x64, 0x44, 0x65, 0x76, 0x00, 0xD3, 0x50, 0xEA, 0xED,
};

// A heartbeat is 20 bytes long: the magic, the length 0x14 in little-endian order, type 1 at byte
// 8, zeros, and the CRC in the last four bytes.
const std::vector<uint8_t> kHeartbeat = {
    0x05, 0x02, 0x18, 0x20, 0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x08, 0x78, 0x6B, 0xE4,
};

// A full report asking for 2,000,000 bit/s, format 0x0A7, IO word 0x0099.
const std::vector<uint8_t> kFullReport = {
    0x05, 0x02, 0x18, 0x20, 0x20, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0x80, 0x84, 0x1E, 0x00,
    0xA7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x99, 0x00, 0x00, 0x00, 0x1B, 0x37, 0xD6, 0xDC,
};

// Copies the characters without a terminating zero, so a CRC over the result covers the text
// alone.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(BridgeEnvelope, CrcStartsFrom5A5A5A5AWithoutFinalInversion) {
    // With no bytes to work on, the result is the start value itself. An inversion at the end
    // would show up here as 0xA5A5A5A5.
    EXPECT_EQ(0x5A5A5A5Au, devsim::bridgeCrc(nullptr, 0));
    const auto digits = bytesOf("123456789");
    // These nine digits are the usual check text for CRC variants, which makes the value easy to
    // compare with another implementation.
    EXPECT_EQ(0x24D79406u, devsim::bridgeCrc(digits.data(), digits.size()));
    // The CRC covers the 24 bytes in front of it. The request's last four bytes, D3 50 EA ED, are
    // this number in little-endian order.
    EXPECT_EQ(0xEDEA50D3u, devsim::bridgeCrc(kRequest.data(), 24));
}

// Twelve bytes are the magic, the length and the CRC with nothing between them. One byte less has
// to be refused both when sealing and when checking.
TEST(BridgeEnvelope, SealsAndChecksNothingShorterThan12Bytes) {
    std::vector<uint8_t> p(11, 0);
    EXPECT_FALSE(devsim::sealEnvelope(p.data(), p.size()));
    // A refused buffer has to stay as it was; a magic or length written before the size check
    // would show here.
    EXPECT_EQ(std::vector<uint8_t>(11, 0), p);
    EXPECT_FALSE(devsim::envelopeCrcValid(p.data(), p.size()));
    std::vector<uint8_t> heartbeat(20, 0);
    // Just the type is set by hand. That the result equals kHeartbeat shows that sealing fills in
    // the magic, the length and the CRC.
    heartbeat[8] = 1;
    ASSERT_TRUE(devsim::sealEnvelope(heartbeat.data(), heartbeat.size()));
    EXPECT_EQ(kHeartbeat, heartbeat);
    EXPECT_TRUE(devsim::envelopeCrcValid(kHeartbeat.data(), kHeartbeat.size()));
}

// Compares the whole packet, so the zero bytes between the fields count as well. The second
// version goes out before the first: 6 lies at bytes 64 and 65, 1 at bytes 66 and 67.
TEST(BridgeDiscoveryReply, LaysOutTheDeviceRecordAtBytes16To107) {
    devsim::BridgeIdentity id;
    id.mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    id.model = "Zelk-SE2";
    id.versionFirst = 1;
    id.versionSecond = 6;
    id.idleTime = 10;
    id.name = "bench bridge";
    const auto reply = devsim::buildDiscoveryReply(id, inet_addr("127.0.0.2"), 5001, 5002);
    EXPECT_EQ(kReply, std::vector<uint8_t>(reply.begin(), reply.end()));
}

// The model starts at record byte 36 and the versions follow at 48, which leaves 12 bytes: 11
// characters and a zero. The name starts at 56 and the record ends after 92 bytes, which leaves
// 36: 35 characters and a zero.
TEST(BridgeDiscoveryReply, CutsTextsToTheirFieldsAndKeepsTheirTerminators) {
    devsim::BridgeIdentity id;
    id.model = "Zelk-ABCDEFGHIJ";                        // 15 characters: 11 go out
    id.name = std::string(40, 'n');                      // 35 go out
    const auto r = devsim::buildDiscoveryReply(id, inet_addr("127.0.0.2"), 1, 2);
    // Read as a C string on purpose: without its terminator the text would run on into the bytes
    // of the version field and the comparison would fail.
    EXPECT_EQ("Zelk-ABCDEF", std::string(reinterpret_cast<const char*>(&r[16 + 36])));
    EXPECT_EQ(std::string(35, 'n'), std::string(reinterpret_cast<const char*>(&r[16 + 56])));
    // The host helper checks the CRC, so the cut texts must be in place before the packet is
    // sealed.
    EXPECT_TRUE(bridgehost::crcMatches(std::vector<uint8_t>(r.begin(), r.end())));
}

// The rate lies at byte 12, the format at 16 and the IO word at 24, all little-endian: 115200 is
// 0x0001C200 and goes out as 00 C2 01 00. Type 2 at byte 8 marks a report from the bridge.
TEST(BridgeControlReport, CarriesRateFormatAndIoWord) {
    struct Case {
        devsim::LineSettings line;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {{115200, 0x0003, 0x000B},
         {0x05, 0x02, 0x18, 0x20, 0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xC2, 0x01, 0x00,
          0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x2A, 0x36, 0x48, 0x5A}},
        {{2000000, 0x00A7, 0x0099},
         {0x05, 0x02, 0x18, 0x20, 0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x80, 0x84, 0x1E, 0x00,
          0xA7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x99, 0x00, 0x00, 0x00, 0x83, 0x5A, 0x2B, 0xB2}},
    };
    for (const Case& c : cases) {
        const auto report = devsim::buildControlReport(c.line);
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(report.begin(), report.end())) << c.line.bitRate;
    }
}

TEST(BridgeDiscoveryRequest, TakesTheHostsRequest) {
    const auto r = devsim::parseDiscoveryRequest(kRequest.data(), kRequest.size());
    ASSERT_TRUE(r);
    // The address keeps the byte order of the packet, which is network order, so it compares
    // directly with inet_addr.
    EXPECT_EQ(inet_addr("127.0.0.1"), r->hostAddress);
    // Unlike the address, the port is little-endian: bytes 1F 23 stand for 0x231F, which is 8991.
    EXPECT_EQ(8991, r->hostPort);
}

TEST(BridgeDiscoveryRequest, IgnoresWrongSizeCrcMagicLengthAndText) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Makes one bad request from a copy of the good one. With reseal set, the CRC is worked out
    // again after the change, so the refusal has to come from another check than the CRC.
    auto bad = [&](const char* what, auto change, bool reseal) {
        std::vector<uint8_t> p = kRequest;
        change(p);
        if (reseal) putCrc(p);
        cases.push_back({what, p});
    };
    // Byte 27 belongs to the CRC itself and byte 12 in the next case to the bytes it covers. Both
    // stay unsealed, so the mismatch remains.
    bad("CRC", [](auto& p) { p[27] ^= 1; }, false);
    bad("a payload bit", [](auto& p) { p[12] ^= 1; }, false);
    bad("magic", [](auto& p) { p[3] = 0x21; }, true);
    // The packet still has 28 bytes, but its length field says 29.
    bad("length field", [](auto& p) { putLe(p, 4, 29, 4); }, true);
    // The comparison of the text minds the case of letters, and the next case shows that the zero
    // after it counts as part of it.
    bad("text", [](auto& p) { p[16] = 'f'; }, true);
    bad("terminator", [](auto& p) { p[23] = ' '; }, true);
    // The length field follows the real size here and in the next case, and the CRC is renewed. A
    // packet that agrees with itself still has to be refused when it is not 28 bytes long.
    bad("27 bytes", [](auto& p) { p.pop_back(); putLe(p, 4, 27, 4); }, true);
    bad("29 bytes", [](auto& p) { p.push_back(0); putLe(p, 4, 29, 4); }, true);
    for (const Case& c : cases)
        EXPECT_FALSE(devsim::parseDiscoveryRequest(c.bytes.data(), c.bytes.size())) << c.what;
}

// Type and size have to fit together: type 1 with 20 bytes is a heartbeat, type 0xF0 with 32 bytes
// a full report. Any mix of the two tried below counts as unknown.
TEST(BridgeControlPacket, TellsHeartbeatsFullReportsAndTheRest) {
    using Kind = devsim::ControlPacket::Kind;
    const auto hb = devsim::decodeControlPacket(kHeartbeat.data(), kHeartbeat.size());
    EXPECT_EQ(Kind::Heartbeat, hb.kind);
    const auto full = devsim::decodeControlPacket(kFullReport.data(), kFullReport.size());
    // Asserted, because the settings checked next have a meaning for a full report alone.
    ASSERT_EQ(Kind::FullReport, full.kind);
    EXPECT_EQ(2000000u, full.settings.bitRate);
    EXPECT_EQ(0x00A7, full.settings.format);
    EXPECT_EQ(0x0099, full.settings.ioWord);

    std::vector<uint8_t> ownReport = kFullReport;  // a report of the bridge's own type is not an order
    ownReport[8] = 0x02;
    std::vector<uint8_t> longHeartbeat = kHeartbeat;  // type 1 in a 32-byte packet
    // The added bytes are zeros, so the type at byte 8 is still 1 and the size is what no longer
    // fits.
    longHeartbeat.resize(32);
    std::vector<uint8_t> shortReport = kFullReport;   // type 0xF0 in a 20-byte packet
    // Twenty bytes end before the IO word at byte 24, so settings read from this packet would lie
    // beyond its end.
    shortReport.resize(20);
    for (const auto* p : {&ownReport, &longHeartbeat, &shortReport})
        EXPECT_EQ(Kind::Unknown, devsim::decodeControlPacket(p->data(), p->size()).kind);
}

}  // namespace
