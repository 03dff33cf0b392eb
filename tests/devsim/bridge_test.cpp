// The bridge on loopback, its time passed in by hand: discovery replies, the control
// service's reports and the settings it applies, the data channel carrying the device's
// bytes unchanged at the line's bit rate, the IO line as the device's DTR, and the fault
// switches. The host's side is played with plain sockets and the rules written out in
// bridge_host.h and host_side.h.

#include "devsim/bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bridge_host.h"
#include "common/zelk_ident_mix.h"
#include "host_side.h"

namespace {

using bridgehost::loopback;
using bridgehost::Tcp;
using bridgehost::Udp;
using devsim::Bridge;
using devsim::BridgeConfig;
using hostside::Event;

// Requests go to this port, and replies come from it as well.
constexpr uint16_t kDiscoveryPort = 8991;
const uint32_t kLoopbackBroadcast = htonl(0x7FFFFFFF);  // 127.255.255.255

// Leaves the ports and the line at their defaults, so tests ask the bridge for its ports and may
// count on 115200 bit/s, format 0x0003 and IO word 0x000B unless they change them.
BridgeConfig configAt(uint32_t address) {
    BridgeConfig c;
    c.address = address;
    c.identity.mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    c.identity.name = "bench bridge";
    return c;
}

// A bridge serviced every bridge millisecond; real time is bounded by the callers.
struct Rig {
    // Opens the bridge at once, so a test can connect as soon as the rig exists. A failure is
    // recorded with EXPECT, because a fatal gtest assertion can't be used in a constructor.
    explicit Rig(const BridgeConfig& config) : bridge(config) {
        std::string error;
        opened = bridge.open(&error);
        EXPECT_TRUE(opened) << error;
    }
    // Each bridge millisecond takes a little real time too, so that loopback delivery
    // keeps up with the bridge's clock.
    void step(uint32_t ms = 1) {
        for (uint32_t i = 0; i < ms; ++i) {
            // The clock moves on by one before each call, so the bridge sees no gaps, however many
            // milliseconds a test asks for.
            bridge.service(++now);
            std::this_thread::sleep_for(std::chrono::microseconds(10));
        }
    }
    // Steps until pred holds, at most maxMs bridge milliseconds and 3 s of real time.
    bool runUntil(const std::function<bool()>& pred, uint32_t maxMs) {
        // Two limits apply: bridge time, which the tests reason about, and real time, which keeps
        // a slow machine from hanging here.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (uint32_t i = 0; i < maxMs && std::chrono::steady_clock::now() < deadline; ++i) {
            step();
            // The predicate runs once after each step and may take data from a socket, so its own
            // state has to keep what it took.
            if (pred()) return true;
        }
        // One last look after the limit. With maxMs 0 this is the only one.
        return pred();
    }
    Bridge bridge;
    bool opened = false;
    // Starts away from 0 because Streaming uses 0 to mean that no request has been sent yet.
    uint32_t now = 1000;
};

// Reads what a TCP client got into a buffer while the rig runs.
struct Collector {
    // A reference, so the client has to outlive the collector.
    Tcp& tcp;
    std::vector<uint8_t> bytes;
    // Bytes gather over all calls, so n counts from the start and not from the last call: after a
    // first report of 32 bytes, atLeast(64) waits for one more. The predicate holds a pointer to
    // this collector and must not outlive it.
    std::function<bool()> atLeast(size_t n) {
        return [this, n] {
            const auto got = tcp.take();
            bytes.insert(bytes.end(), got.begin(), got.end());
            return bytes.size() >= n;
        };
    }
};

// Builds the expected report with the host's own helpers and not with the bridge's builder, so a
// mistake in the bridge's layout can't cancel itself out.
std::vector<uint8_t> reportBytes(uint32_t rate, uint16_t format, uint16_t io) {
    std::vector<uint8_t> p(32, 0);
    // Written with the lowest byte first, this is the 05 02 18 20 at the start of a packet.
    bridgehost::putLe(p, 0, 0x20180205, 4);
    bridgehost::putLe(p, 4, 32, 4);
    p[8] = 0x02;
    bridgehost::putLe(p, 12, rate, 4);
    bridgehost::putLe(p, 16, format, 2);
    bridgehost::putLe(p, 24, io, 2);
    // Has to come last, since the CRC covers all the fields set above.
    bridgehost::putCrc(p);
    return p;
}

// --- discovery ---

TEST(BridgeDiscovery, AnswersAtTheSendersAddressAndPortWithItsRecord) {
    Rig rig(configAt(loopback(2)));
    Udp host(loopback(1));
    // The request names another port; the reply goes where the datagram came from.
    host.sendTo(loopback(2), kDiscoveryPort, bridgehost::discoveryRequest(loopback(1), 1234));
    std::optional<Udp::Datagram> reply;
    // The assignment inside the predicate keeps the datagram for the checks below; the predicate
    // is true once there is one.
    ASSERT_TRUE(rig.runUntil([&] { return bool(reply = host.receive()); }, 200));
    EXPECT_EQ(loopback(2), reply->from);
    EXPECT_EQ(kDiscoveryPort, reply->fromPort);
    const std::vector<uint8_t>& p = reply->bytes;
    ASSERT_EQ(112u, p.size());
    EXPECT_TRUE(bridgehost::crcMatches(p));
    EXPECT_EQ(0x20180205u, bridgehost::getLe(p, 0, 4));
    EXPECT_EQ(112u, bridgehost::getLe(p, 4, 4));
    const uint8_t* r = &p[16];
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}), std::vector<uint8_t>(r, r + 6));
    // Copied as raw bytes, which avoids an unaligned read and keeps network byte order, the order
    // loopback() uses.
    uint32_t ip;
    std::memcpy(&ip, r + 6, 4);
    EXPECT_EQ(loopback(2), ip);
    EXPECT_EQ(rig.bridge.dataPort(), bridgehost::getLe(p, 16 + 12, 2));
    EXPECT_EQ(rig.bridge.controlPort(), bridgehost::getLe(p, 16 + 14, 2));
    // Both ports were left open in the configuration, so the bridge must have picked two different
    // ones.
    EXPECT_NE(rig.bridge.dataPort(), rig.bridge.controlPort());
    EXPECT_STREQ("Zelk-SE2", reinterpret_cast<const char*>(r + 36));
    // The second version stands in front of the first in the record, so 6 is read before 1.
    EXPECT_EQ(6u, bridgehost::getLe(p, 16 + 48, 2));
    EXPECT_EQ(1u, bridgehost::getLe(p, 16 + 50, 2));
    EXPECT_EQ(10u, bridgehost::getLe(p, 16 + 52, 2));
    EXPECT_STREQ("bench bridge", reinterpret_cast<const char*>(r + 56));
    EXPECT_EQ(1u, rig.bridge.counters().discoveryAnswered);
}

// Sends four datagrams that are wrong in different ways. Each has to be counted as a request and
// as malformed, and none may be answered.
TEST(BridgeDiscovery, IgnoresRequestsOfTheWrongSizeOrCrc) {
    Rig rig(configAt(loopback(2)));
    Udp host(loopback(1));
    auto badCrc = bridgehost::discoveryRequest(loopback(1), host.port());
    // Byte 25 lies inside the CRC, which takes up bytes 24 to 27.
    badCrc[25] ^= 0x10;
    auto tooLong = bridgehost::discoveryRequest(loopback(1), host.port());
    tooLong.resize(29);  // 29 bytes, length field 29, valid CRC over them
    bridgehost::putLe(tooLong, 4, 29, 4);
    bridgehost::putCrc(tooLong);
    auto oversized = std::vector<uint8_t>(4000, 0x11);  // longer than any buffer
    // One byte less than the smallest envelope, so there is no room even for magic, length and
    // CRC.
    auto shortOne = std::vector<uint8_t>(badCrc.begin(), badCrc.begin() + 11);
    for (const auto* p : {&badCrc, &tooLong, &oversized, &shortOne}) host.sendTo(loopback(2), kDiscoveryPort, *p);
    // The socket is looked at only after all four requests were counted, so the rest of the 100 ms
    // is a real wait for a reply that must not come.
    EXPECT_FALSE(rig.runUntil([&] { return rig.bridge.counters().discoveryRequests == 4 && host.receive(); }, 100));
    EXPECT_EQ(4u, rig.bridge.counters().discoveryRequests);
    EXPECT_EQ(4u, rig.bridge.counters().discoveryMalformed);
    EXPECT_EQ(0u, rig.bridge.counters().discoveryAnswered);
}

TEST(BridgeDiscovery, SwitchedOffItStaysSilentAndMovedItAnswersFromItsNewAddress) {
    Rig rig(configAt(loopback(2)));
    Udp host(loopback(1));
    const auto request = bridgehost::discoveryRequest(loopback(1), host.port());
    rig.bridge.setAnswerDiscovery(false);
    host.sendTo(loopback(2), kDiscoveryPort, request);
    EXPECT_FALSE(rig.runUntil([&] { return bool(host.receive()); }, 100));
    // A good request that is kept unanswered has a counter of its own, apart from malformed ones.
    EXPECT_EQ(1u, rig.bridge.counters().discoveryUnanswered);

    rig.bridge.setAnswerDiscovery(true);
    std::string error;
    // Moves the running bridge. The old address has to fall silent and the new one has to answer,
    // both with the same request.
    ASSERT_TRUE(rig.bridge.moveTo(loopback(3), &error)) << error;
    host.sendTo(loopback(2), kDiscoveryPort, request);  // nobody there any more
    EXPECT_FALSE(rig.runUntil([&] { return bool(host.receive()); }, 50));
    host.sendTo(loopback(3), kDiscoveryPort, request);
    std::optional<Udp::Datagram> reply;
    ASSERT_TRUE(rig.runUntil([&] { return bool(reply = host.receive()); }, 200));
    EXPECT_EQ(loopback(3), reply->from);
    uint32_t ip;
    // The record has to name the new address too, not just the sender of the datagram.
    std::memcpy(&ip, &reply->bytes[16 + 6], 4);
    EXPECT_EQ(loopback(3), ip);
}

TEST(BridgeDiscovery, ABroadcastReachesEveryBridgeOfTheSegmentAndNoOther) {
    BridgeConfig a = configAt(loopback(2)), b = configAt(loopback(3));
    a.broadcastAddress = b.broadcastAddress = kLoopbackBroadcast;
    b.identity.mac[5] = 0x66;
    Rig first(a), second(b);
    // Steps the second bridge inside the first one's predicate, so the clocks of both move on
    // together. Stepping one alone would leave the other's sockets unread.
    auto runBoth = [&](const std::function<bool()>& pred) {
        return first.runUntil([&] {
            second.step();
            return pred();
        }, 200);
    };
    Udp host(loopback(1));
    host.sendTo(kLoopbackBroadcast, kDiscoveryPort, bridgehost::discoveryRequest(loopback(1), host.port()));
    std::vector<uint32_t> from;
    // Takes everything that has arrived, since both replies may come within one step.
    ASSERT_TRUE(runBoth([&] {
        while (auto d = host.receive()) from.push_back(d->from);
        return from.size() >= 2;
    }));
    EXPECT_EQ(2u, from.size());
    // Two replies alone could both come from one bridge; the different addresses show that each
    // answered.
    EXPECT_NE(from[0], from[1]);

    // A host on another segment is heard but not answered; asked directly, a bridge answers.
    Udp stranger(loopback(1, 1));
    stranger.sendTo(kLoopbackBroadcast, kDiscoveryPort, bridgehost::discoveryRequest(loopback(1, 1), stranger.port()));
    EXPECT_FALSE(runBoth([&] { return bool(stranger.receive()); }));
    // Counted once by each bridge, which shows that the broadcast arrived and was left unanswered
    // on purpose.
    EXPECT_EQ(1u, first.bridge.counters().discoveryOutsideSegment);
    EXPECT_EQ(1u, second.bridge.counters().discoveryOutsideSegment);
    // The same stranger asks one bridge directly. The segment rule applies to broadcasts, so this
    // request is answered.
    stranger.sendTo(loopback(2), kDiscoveryPort, bridgehost::discoveryRequest(loopback(1, 1), stranger.port()));
    EXPECT_TRUE(runBoth([&] { return bool(stranger.receive()); }));
}

// --- control channel ---

TEST(BridgeControl, ReportsOnConnectOnEveryChangeAndPeriodically) {
    BridgeConfig config = configAt(loopback(2));
    // A period of 500 ms keeps the test short and still leaves room for a long stretch in which no
    // report is due.
    config.reportPeriodMs = 500;
    Rig rig(config);
    Tcp host;
    ASSERT_TRUE(host.connect(loopback(2), rig.bridge.controlPort()));
    Collector got{host, {}};
    // The first report has to be there within 10 ms of bridge time, long before the period is
    // over.
    ASSERT_TRUE(rig.runUntil(got.atLeast(32), 10));
    const uint32_t firstAt = rig.now;
    EXPECT_EQ(reportBytes(115200, 0x0003, 0x000B), got.bytes);

    // The change is reported, but not closer than 20 ms to the report before.
    host.send(bridgehost::fullReport(2000000, 0x00A7, 0x0099));
    ASSERT_TRUE(rig.runUntil(got.atLeast(64), 100));
    // The order follows the first report at once, so the bridge has to hold its answer back until
    // 20 ms have passed. The upper limit allows 2 ms for delivery over loopback.
    EXPECT_GE(rig.now - firstAt, 20u);
    EXPECT_LE(rig.now - firstAt, 22u);
    EXPECT_EQ(reportBytes(2000000, 0x00A7, 0x0099), std::vector<uint8_t>(got.bytes.begin() + 32, got.bytes.end()));
    // The period counts from the last report sent, so the next one is due 500 ms after this
    // moment.
    const uint32_t changeAt = rig.now;

    // Heartbeats, an order that changes nothing, an unknown type and a bad CRC: no report.
    auto unknown = reportBytes(115200, 0x0003, 0x000B);
    // Asks for 300 bit/s, a rate used nowhere else here, so the check of the line's rate further
    // down would show if this packet were applied.
    auto badCrc = bridgehost::fullReport(300, 0x0003, 0x000B);
    // Byte 30 lies in the CRC, which takes up bytes 28 to 31.
    badCrc[30] ^= 1;
    for (const auto& p : {bridgehost::heartbeat(), bridgehost::fullReport(2000000, 0x00A7, 0x0099), unknown, badCrc,
                          bridgehost::heartbeat()})
        host.send(p);
    // The second heartbeat is the last packet sent. TCP keeps the order, so once it is counted the
    // packets before it have been dealt with.
    ASSERT_TRUE(rig.runUntil([&] { return rig.bridge.counters().heartbeats == 2; }, 400));
    // Waits for one byte beyond the 64 already received, until 400 ms after the change. That ends
    // 100 ms before the periodic report is due, so any byte would be an unwanted report.
    EXPECT_FALSE(rig.runUntil(got.atLeast(65), 400 - (rig.now - changeAt)));
    const devsim::BridgeCounters k = rig.bridge.counters();
    EXPECT_EQ(2u, k.heartbeats);
    // The order that changed nothing counts as well: the first one and its repeat make two.
    EXPECT_EQ(2u, k.fullReports);
    EXPECT_EQ(1u, k.unknownControlPackets);
    EXPECT_EQ(1u, k.badControlPackets);
    EXPECT_EQ(2000000u, rig.bridge.line().bitRate);

    // The same report again once the period has passed.
    ASSERT_TRUE(rig.runUntil(got.atLeast(96), 200));
    // Exactly the period: neither the heartbeats nor the repeated order may have moved the date of
    // the report.
    EXPECT_EQ(500u, rig.now - changeAt);
    EXPECT_EQ(reportBytes(2000000, 0x00A7, 0x0099), std::vector<uint8_t>(got.bytes.begin() + 64, got.bytes.end()));
}

TEST(BridgeControl, SwitchedOffReportsStopAndANewConnectionGetsOneAtOnce) {
    Rig rig(configAt(loopback(2)));
    Tcp host;
    ASSERT_TRUE(host.connect(loopback(2), rig.bridge.controlPort()));
    Collector got{host, {}};
    ASSERT_TRUE(rig.runUntil(got.atLeast(32), 10));
    rig.bridge.setSendReports(false);
    EXPECT_FALSE(rig.runUntil(got.atLeast(33), 4000));  // longer than the period
    rig.bridge.setSendReports(true);
    // Dropped right after reports are switched on again, with no step between, so the old
    // connection has no chance to get another report.
    rig.bridge.dropControlConnection();
    Tcp again;
    ASSERT_TRUE(again.connect(loopback(2), rig.bridge.controlPort()));
    Collector fresh{again, {}};
    EXPECT_TRUE(rig.runUntil(fresh.atLeast(32), 10));
    // Nothing more was waiting for the old host, and its connection is closed.
    EXPECT_TRUE(host.take().empty() && host.closed());
    EXPECT_EQ(2u, rig.bridge.counters().controlConnections);
}

// --- data channel and serial line ---

std::vector<uint8_t> extendedReplyTo(uint32_t challenge, const std::vector<uint8_t>& wire) {
    // Looks for FF 0F followed by the mixed challenge at any position, so other bytes may stand in
    // front. Adding 16 to i, instead of taking it from the size, keeps the bound right for wires
    // shorter than 16 bytes.
    for (size_t i = 0; i + 16 <= wire.size(); ++i)
        if (wire[i] == 0xFF && wire[i + 1] == 0x0F &&
            bridgehost::getLe(wire, i + 2, 4) == zelk_ident::mix(challenge, zelk_ident::Variant::Stream))
            return std::vector<uint8_t>(wire.begin() + i, wire.begin() + i + 16);
    // An empty result means that no reply was found; callers compare the size with 16.
    return {};
}

TEST(BridgeData, TheDeviceFollowsTheLineRateSetOverTheControlChannel) {
    BridgeConfig config = configAt(loopback(2));
    config.device.lineRate = 2000000;  // the device understands nothing at 115,200
    Rig rig(config);
    Tcp control, data;
    ASSERT_TRUE(control.connect(loopback(2), rig.bridge.controlPort()));
    ASSERT_TRUE(data.connect(loopback(2), rig.bridge.dataPort()));
    Collector wire{data, {}};
    const uint32_t challenge = 0x12345678;
    data.send(hostside::identRequest(challenge));
    // The line runs at 115200 and the device at 2000000, so the request is lost and must not be
    // answered later either.
    EXPECT_FALSE(rig.runUntil(wire.atLeast(1), 100));

    control.send(bridgehost::fullReport(2000000, 0x00A7, 0x0099));
    // Control and data are two connections with no order between them. These steps let the new
    // rate take effect before the request is sent.
    rig.step(5);
    data.send(hostside::identRequest(challenge));
    ASSERT_TRUE(rig.runUntil(wire.atLeast(16), 100));
    const auto reply = extendedReplyTo(challenge, wire.bytes);
    ASSERT_EQ(16u, reply.size());
    // Equality with the whole wire also rules out bytes before or after the reply, such as a late
    // answer to the first request.
    EXPECT_EQ(wire.bytes, reply);  // the device's bytes, nothing added
}

TEST(BridgeData, OtherFormatsThan8BitsWithoutParityGarbleTheLine) {
    Rig rig(configAt(loopback(2)));
    Tcp control, data;
    ASSERT_TRUE(control.connect(loopback(2), rig.bridge.controlPort()));
    ASSERT_TRUE(data.connect(loopback(2), rig.bridge.dataPort()));
    Collector wire{data, {}};
    // The low bits still ask for 8 data bits as in 0x0003; the bit that makes 0x43 of it turns
    // parity on, and that alone has to spoil the line.
    control.send(bridgehost::fullReport(115200, 0x0043, 0x000B));  // parity on
    rig.step(5);
    data.send(hostside::identRequest(0x01020304));
    EXPECT_FALSE(rig.runUntil(wire.atLeast(1), 100));
    // The request is 6 bytes long, two of command and four of challenge, and all of them count as
    // garbled.
    EXPECT_EQ(6u, rig.bridge.counters().bytesGarbled);
    EXPECT_EQ(0u, rig.bridge.device().counters().identReplies);
}

// Keeps packet requests coming every 300 bridge ms and collects the data channel.
struct Streaming {
    // Both references belong to the test, so the rig and the client have to outlive this helper.
    Rig& rig;
    Tcp& data;
    hostside::Request request;
    std::vector<uint8_t> wire;
    // 0 means that nothing was asked yet. The rig's clock starts at 1000, so no real time of a
    // request is 0.
    uint32_t lastRequest = 0;
    void run(uint32_t ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (uint32_t i = 0; i < ms && std::chrono::steady_clock::now() < deadline; ++i) {
            // Asks on the first turn at once and then again after 300 ms of bridge time. The time
            // of the last request is kept between calls of run, so the rhythm goes on across them.
            if (lastRequest == 0 || rig.now - lastRequest >= 300) {
                data.send(hostside::packetRequest(request));
                lastRequest = rig.now;
            }
            rig.step();
            const auto got = data.take();
            wire.insert(wire.end(), got.begin(), got.end());
        }
    }
    // Hands over the bytes and leaves the buffer empty, so the next stretch of a test is judged on
    // its own bytes.
    std::vector<uint8_t> take() { return std::exchange(wire, {}); }
};

size_t count(const std::vector<Event>& events, Event::Kind kind) {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Event& e : events) n += e.kind == kind;
    return n;
}

TEST(BridgeData, AnActiveIoLineHoldsTheSamplesBackLikeDtr) {
    Rig rig(configAt(loopback(2)));
    Tcp control, data;
    ASSERT_TRUE(control.connect(loopback(2), rig.bridge.controlPort()));
    ASSERT_TRUE(data.connect(loopback(2), rig.bridge.dataPort()));
    hostside::Request request;
    request.linkKind = 2;
    Streaming s{rig, data, request, {}, 0};
    // Samples have to flow first, or their absence later would prove nothing.
    s.run(600);
    EXPECT_GT(count(hostside::splitPackets(s.take()), Event::Sample), 100u);

    // 0x0009 has bit 1 clear, which makes the IO line active; rate and format stay as they were.
    control.send(bridgehost::fullReport(115200, 0x0003, 0x0009));  // line on
    s.run(100);
    // Samples sent before the line changed may still arrive during these 100 ms, so they are
    // thrown away and not counted as held.
    s.take();  // what was on its way
    // The comma operator runs the stream first and then passes on what take returns.
    const auto held = hostside::splitPackets((s.run(600), s.take()));
    EXPECT_EQ(0u, count(held, Event::Sample));
    // Headers still come, so the samples are missing because they are held back and not because
    // the stream broke off.
    EXPECT_GT(count(held, Event::Header), 5u);  // the status goes on

    control.send(bridgehost::fullReport(115200, 0x0003, 0x000B));  // line off
    s.run(100);
    EXPECT_GT(count(hostside::splitPackets((s.run(600), s.take())), Event::Sample), 100u);
    // On and off make two changes; the rest of the settings did not move.
    EXPECT_EQ(2u, rig.bridge.counters().ioChanges);
}

TEST(BridgeData, DeviceBytesComeThroughUnchangedAtTheLineRate) {
    Rig rig(configAt(loopback(2)));
    Tcp control, data;
    ASSERT_TRUE(control.connect(loopback(2), rig.bridge.controlPort()));
    ASSERT_TRUE(data.connect(loopback(2), rig.bridge.dataPort()));
    hostside::Request request;
    request.linkKind = 2;
    // At 115200 bit/s the line is slower than this stream, so the line sets the pace. At 2000000
    // it is much faster, and the stream does.
    request.timebase = 28;  // 10 ms/div: 10,000 samples/s per channel, 20,000 bytes/s for two
    Streaming s{rig, data, request, {}, 0};
    s.run(1000);
    // The first second is thrown away, so the start of the stream does not count in the
    // measurement.
    s.take();
    s.run(2000);  // at 115,200 bit/s: at most 11,520 bytes/s, plus the 50 ms the line keeps
    const auto slow = s.take();
    // Two seconds at 11520 bytes/s give 23040, and the 50 ms the line may have saved up add 576.
    EXPECT_LE(slow.size(), 2 * 11520u + 576u);
    // At least half of what the line can carry has to come; a stream that hardly runs would meet
    // the upper limit too.
    EXPECT_GT(slow.size(), 2 * 11520u / 2);

    control.send(bridgehost::fullReport(2000000, 0x00A7, 0x000B));
    s.run(1000);
    s.take();
    s.run(2000);  // the whole stream fits 2,000,000 bit/s
    const auto fast = s.take();
    // Two seconds of samples are 40000 bytes, of which nine tenths, 36000, have to arrive. That is
    // more than the slow line could carry, so the new rate must be in use.
    EXPECT_GT(fast.size(), 2 * 20000u * 9 / 10);
    // Two seconds at 200000 bytes/s, plus 10000 for the 50 ms the line may have saved up.
    EXPECT_LE(fast.size(), 2 * 200000u + 10000u);
    // Every run after the first header (the first one began before the cut) checks out.
    const auto events = hostside::splitPackets(fast);
    size_t headers = 0;
    for (const Event& e : events) {
        // The count goes up for each header, but the value before the increase is compared, so the
        // first header is counted and not checked.
        if (e.kind == Event::Header && headers++ > 0) {
            EXPECT_TRUE(e.valid && e.status.valid) << headers;
        }
    }
    // Makes sure that the loop above really checked something.
    EXPECT_GT(headers, 50u);
}

TEST(BridgeData, HostBytesReachTheDeviceAtTheLineRate) {
    struct Case {
        uint32_t rate;
        uint32_t afterMs;
        uint64_t atMost;
    };
    // 40 requests of 16 bytes: 640 bytes. At 9,600 bit/s 0.96 bytes/ms, plus 48 bytes
    // built up before they came; at 2,000,000 bit/s all at once.
    const Case cases[] = {{9600, 100, (48 + 96) / 16}, {2000000, 2, 40}};
    for (const Case& c : cases) {
        BridgeConfig config = configAt(loopback(2));
        // Set in the configuration, so no control connection is needed for this rate.
        config.line.bitRate = c.rate;
        Rig rig(config);
        Tcp data;
        ASSERT_TRUE(data.connect(loopback(2), rig.bridge.dataPort()));
        // Lets the line save up its full 50 ms before the burst comes, which is 48 bytes at 9600
        // bit/s.
        rig.step(100);
        hostside::Request request;
        std::vector<uint8_t> burst;
        for (int i = 0; i < 40; ++i) {
            const auto r = hostside::packetRequest(request);
            burst.insert(burst.end(), r.begin(), r.end());
        }
        data.send(burst);
        rig.step(c.afterMs);
        const uint64_t early = rig.bridge.device().counters().packetRequests;
        EXPECT_LE(early, c.atMost) << c.rate;
        // Two thirds of the limit, rounded down, leave room for slow delivery: 6 requests of 9 in
        // the first case, 26 of 40 in the second.
        EXPECT_GE(early, c.atMost * 2 / 3) << c.rate;
        // The result is not needed, since the next line checks the count. At 9600 bit/s the
        // remaining 500 bytes or so take a little over half a second of bridge time, well inside
        // the limit.
        rig.runUntil([&] { return rig.bridge.device().counters().packetRequests == 40; }, 1000);
        EXPECT_EQ(40u, rig.bridge.device().counters().packetRequests) << c.rate;
        // 40 requests of 16 bytes: the pacing may delay bytes but must not lose or repeat any.
        EXPECT_EQ(640u, rig.bridge.counters().bytesToDevice) << c.rate;
    }
}

TEST(BridgeData, ADroppedConnectionClosesANewerOneReplacesTheOlder) {
    Rig rig(configAt(loopback(2)));
    Tcp first;
    ASSERT_TRUE(first.connect(loopback(2), rig.bridge.dataPort()));
    // The system completes a connection before the bridge has accepted it, so the rig has to run
    // until the bridge knows of it.
    ASSERT_TRUE(rig.runUntil([&] { return rig.bridge.dataConnected(); }, 10));
    rig.bridge.dropDataConnection();
    EXPECT_TRUE(first.take().empty() && first.closed());
    EXPECT_FALSE(rig.bridge.dataConnected());

    Tcp second, third;
    ASSERT_TRUE(second.connect(loopback(2), rig.bridge.dataPort()));
    // Waits for the counter, because dataConnected would be true for either connection and could
    // not tell the second from the third.
    ASSERT_TRUE(rig.runUntil([&] { return rig.bridge.counters().dataConnections == 2; }, 10));
    ASSERT_TRUE(third.connect(loopback(2), rig.bridge.dataPort()));
    ASSERT_TRUE(rig.runUntil([&] { return rig.bridge.counters().dataConnections == 3; }, 10));
    // Accepting the third connection has to close the second, without any bytes sent to it.
    EXPECT_TRUE(second.take().empty() && second.closed());
    third.send(hostside::identRequest(0x0A0B0C0D));
    Collector wire{third, {}};
    // The connection that took over has to reach the device in both directions, not merely be
    // open.
    EXPECT_TRUE(rig.runUntil(wire.atLeast(16), 100));
    EXPECT_EQ(16u, extendedReplyTo(0x0A0B0C0D, wire.bytes).size());
}

TEST(BridgeData, WhatTheDeviceSendsWithoutAHostIsLost) {
    Rig rig(configAt(loopback(2)));
    Tcp data;
    ASSERT_TRUE(data.connect(loopback(2), rig.bridge.dataPort()));
    hostside::Request request;
    request.linkKind = 2;
    Streaming s{rig, data, request, {}, 0};
    s.run(300);
    // The host goes away while the stream it asked for is still running, so the device has bytes
    // to send and nobody to take them.
    data.close();
    rig.step(300);
    // These bytes have to be counted as lost and not kept for the next host. The count of bytes to
    // the host shows that the stream ran before.
    EXPECT_GT(rig.bridge.counters().bytesLost, 0u);
    EXPECT_GT(rig.bridge.counters().bytesToHost, 0u);
}

}  // namespace
