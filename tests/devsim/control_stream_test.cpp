// The control channel's push parser: packets come out whole whatever pieces TCP cuts
// them into; junk, a false start and a packet with a bad CRC cost only their own bytes.

#include "devsim/control_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "bridge_host.h"

namespace {

using Packets = std::vector<std::vector<uint8_t>>;

struct Fed {
    Packets packets;
    uint64_t skipped = 0;
    uint64_t bad = 0;
};

// Feeds the stream in pieces cut at the given offsets.
Fed feedCut(const std::vector<uint8_t>& stream, std::vector<size_t> cuts) {
    devsim::ControlStream parser;
    Fed fed;
    cuts.push_back(stream.size());
    size_t from = 0;
    for (size_t to : cuts) {
        parser.feed(stream.data() + from, to - from,
                    [&](const uint8_t* p, size_t n) { fed.packets.emplace_back(p, p + n); });
        from = to;
    }
    fed.skipped = parser.skippedBytes();
    fed.bad = parser.badPackets();
    return fed;
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

TEST(ControlStream, PacketsSurviveEveryCutAndJunkCostsOnlyItself) {
    const auto heartbeat = bridgehost::heartbeat();
    const auto report = bridgehost::fullReport(2000000, 0x00A7, 0x0099);
    auto corrupt = bridgehost::fullReport(115200, 0x0003, 0x000B);
    corrupt[13] ^= 0x40;  // CRC no longer matches
    const std::vector<uint8_t> junk = {0x00, 0x05, 0x02, 0x18, 0x21, 0x7E};  // a false start of the magic
    const std::vector<uint8_t> hugeLength = {0x05, 0x02, 0x18, 0x20, 0x00, 0x10, 0x00, 0x00};  // 4096 bytes claimed

    std::vector<uint8_t> stream;
    append(stream, heartbeat);
    append(stream, junk);
    append(stream, report);
    append(stream, corrupt);
    append(stream, hugeLength);
    append(stream, heartbeat);
    const Packets expected = {heartbeat, report, heartbeat};
    const uint64_t expectedSkipped = junk.size() + corrupt.size() + hugeLength.size();

    const Fed whole = feedCut(stream, {});
    EXPECT_EQ(expected, whole.packets);
    EXPECT_EQ(1u, whole.bad);
    EXPECT_EQ(expectedSkipped, whole.skipped);
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        const Fed split = feedCut(stream, {cut});
        EXPECT_EQ(expected, split.packets) << "cut at " << cut;
        EXPECT_EQ(expectedSkipped, split.skipped) << "cut at " << cut;
    }
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(expected, feedCut(stream, everyByte).packets);
}

TEST(ControlStream, APacketStartingInsideABadOneIsFound) {
    // The first packet's CRC fails because a good packet was spliced into its tail.
    const auto report = bridgehost::fullReport(2000000, 0x00A7, 0x0099);
    std::vector<uint8_t> stream(report.begin(), report.begin() + 10);
    append(stream, report);
    const Fed fed = feedCut(stream, {});
    EXPECT_EQ(Packets{report}, fed.packets);
    EXPECT_EQ(10u, fed.skipped);
}

TEST(ControlStream, ResetForgetsAPartialPacket) {
    const auto report = bridgehost::fullReport(2000000, 0x00A7, 0x0099);
    devsim::ControlStream parser;
    Packets got;
    auto sink = [&](const uint8_t* p, size_t n) { got.emplace_back(p, p + n); };
    parser.feed(report.data(), 20, sink);
    parser.reset();
    parser.feed(report.data(), report.size(), sink);
    EXPECT_EQ(Packets{report}, got);
}

}  // namespace
