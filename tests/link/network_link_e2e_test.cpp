// End to end over the network: a simulated bridge (devsim) with a packet device behind it,
// on a loopback address of this process, found by the link library's discovery, accepted
// through the connect query, identified through the data channel and acquired into the
// rings; then the supervision around it: reconnects, rediscovery at a new address, the
// control reports and the IO line. Real-time runs (PollLoop) are bounded to a few seconds;
// whatever takes the library's 9 s countdowns runs on the virtual clock (VirtualLoop,
// which polls the sockets at every virtual millisecond), the bridge serviced on the same
// loop.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bridge_on_loop.h"
#include "common/relaxed.h"
#include "devsim/devsim_program.h"  // tests/devsim: the ready line of zelk-devsim --bridge
#include "link/zelk_connect_c.h"
#include "link_fixture.h"
#include "link_state.h"
#include "net_link.h"
#include "net_state.h"
#include "platform/poll_loop.h"
#include "platform/virtual_loop.h"
#include "port_search.h"
#include "receive_parser.h"
#include "support/child_process.h"
#include "support/recording_window.h"
#include "test_seams.h"

namespace {

using bridgehost::loopback;
using nete2e::BridgeOnLoop;
using testing_support::g_record;

constexpr uint32_t kControlReportMsg = 1129;

// One control report as the main window saw it pass.
struct ReportSeen {
    bool traced;               // the report left its "CTR[" trace line
    std::string trace;         // trace line 3 after it
    int32_t countdownBefore;   // the control countdown before and after it
    int32_t countdownAfter;
};

class NetworkLink : public ::testing::Test {
protected:
    virtual platform::EventLoop& loop() = 0;
    /// Runs the loop until pred holds or ms (loop) milliseconds have passed.
    virtual bool runUntil(const std::function<bool()>& pred, uint32_t ms) = 0;

    void SetUp() override {
        zelk::resetLibraryForTests();
        lanvoy::resetNetState();
        platform::installEventLoop(&loop());
        settings.point(loopback(1), loopback(2));
        window.handler = [this](uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
            if (m == nete2e::kConnectQueryMsg) {
                ++queries;
                nete2e::acceptDevice(g_record, w, l);
                return 1;
            }
            const int32_t before = zelk::g_net.controlCountdown;
            const auto result = platform::LResult(app.OnMessage(m, w, l));
            if (m == kControlReportMsg && watchReports)
                reports.push_back({reportTraced(), g_record.TraceText[3], before, zelk::g_net.controlCountdown});
            return result;
        };
        handle = &window;
        msgDef = testing_support::programMessageDefinition();
    }

    void TearDown() override {
        app.Exit();
        first.stop();
        second.stop();
        zelk::resetLibraryForTests();
        lanvoy::resetNetState();
        platform::installEventLoop(nullptr);
    }

    /// Init as the program calls it, at 10 ms per division (10,000 samples per second and
    /// channel), and waits for the network link; the port search (no ports) has ended then.
    void startLink(uint32_t timeoutMs = 3000) {
        app.Init(&handle, &msgDef, &g_record);
        g_record.TimeSizeAdj = 28;
        ASSERT_TRUE(runUntil([] { return linkUp(); }, timeoutMs))
            << "phase " << zelk::g_net.netPhase << ", queries " << queries;
        zelk::waitForPortSearchThread();
    }

    static bool linkUp() { return loadRelaxed(g_record.LinkKind) == 2 && loadRelaxed(g_record.StartupStage) == 1; }

    /// True once both shown channels received n more samples than at the call.
    bool samplesFlow(uint32_t n, uint32_t timeoutMs) {
        const uint32_t a = g_record.PointComData[0], b = g_record.PointComData[1];
        return runUntil([&] { return g_record.PointComData[0] - a >= n && g_record.PointComData[1] - b >= n; },
                        timeoutMs);
    }

    static bool reportTraced() {
        const std::string line = g_record.TraceText[3];
        return line.rfind(std::to_string(zelk::g_net.controlReports) + " CTR[", 0) == 0;
    }

    nete2e::NetSettingsForTest settings;
    testing_support::RecordingWindow window;
    platform::MessageTarget* handle = nullptr;
    DATA_CONNECT_MSG_DEF_STRUCT msgDef{};
    CZelkConnectCApp app;
    BridgeOnLoop first, second;
    int queries = 0;
    bool watchReports = false;
    std::vector<ReportSeen> reports;
};

class NetworkLinkRealTime : public NetworkLink {
protected:
    platform::EventLoop& loop() override { return poll; }
    bool runUntil(const std::function<bool()>& pred, uint32_t ms) override { return poll.runUntil(pred, ms); }
    platform::PollLoop poll;
};

class NetworkLinkVirtualTime : public NetworkLink {
protected:
    platform::EventLoop& loop() override { return virtualLoop; }
    // Bounded in real time too: a run of virtual minutes must not hang the suite.
    bool runUntil(const std::function<bool()>& pred, uint32_t ms) override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (uint32_t i = 0; i < ms && std::chrono::steady_clock::now() < deadline; ++i) {
            virtualLoop.advance(1);
            if (pred()) return true;
        }
        return pred();
    }
    void runFor(uint32_t ms) { runUntil([] { return false; }, ms); }
    /// Up, acquiring, and past the start-up hold of the IO line.
    void startSettled() {
        startLink();
        ASSERT_TRUE(samplesFlow(1000, 5000));
        ASSERT_TRUE(runUntil([] { return zelk::ioHold() == 0; }, 3000));
        runFor(500);
    }
    platform::VirtualLoop virtualLoop;
};

uint32_t ipOf(const NET_DISCOVERY_RET_DATA_STRUCT& d) {
    uint32_t ip;
    std::memcpy(&ip, d.Ip, sizeof ip);
    return ip;
}

// --- real time ---

TEST_F(NetworkLinkRealTime, DiscoveredAcceptedIdentifiedAndAcquired) {
    ASSERT_TRUE(first.start(nete2e::bridgeAt(loopback(2), 0x01)));
    startLink();
    EXPECT_EQ(1, queries);
    const NET_DISCOVERY_RET_DATA_STRUCT& offered = g_record.LinkInfo.ProposedDevice;
    EXPECT_EQ(0x01, offered.Mac[5]);
    EXPECT_EQ(loopback(2), ipOf(offered));
    EXPECT_EQ(first->dataPort(), offered.DataPort);
    EXPECT_EQ(first->controlPort(), offered.ControlPort);
    EXPECT_EQ(0, std::memcmp(g_record.LinkInfo.PeerMac, offered.Mac, 6));
    EXPECT_EQ(loopback(2), g_record.LinkInfo.PeerIp);
    EXPECT_STREQ("e2e bridge 1", g_record.LinkInfo.PeerName);
    const std::string discoveryTrace = "1 MAC:02 5A 45 10 20 01  MOD:Zelk-SE2.6.1 IP:" + bridgehost::dotted(loopback(2)) +
                                       ",(" + std::to_string(first->dataPort()) + "," +
                                       std::to_string(first->controlPort()) + ") Name:e2e bridge 1 IdleTimer=10";
    EXPECT_EQ(discoveryTrace, g_record.TraceText[6]);
    NET_DISCOVERY_RET_DATA_STRUCT connected{};
    EXPECT_EQ(1, app.GetNetConnectSt(&connected));
    EXPECT_EQ(0, std::memcmp(&connected, &offered, sizeof connected));

    // Identified through the data channel by the extended identification reply.
    EXPECT_EQ(1, loadRelaxed(g_record.PacketMode));
    EXPECT_EQ(1, loadRelaxed(g_record.AcqMode));
    EXPECT_EQ(0xFF, g_record.DeviceInfo[0]);
    EXPECT_EQ(0x0F, g_record.DeviceInfo[1]);
    EXPECT_STREQ("Zelk-52A  ", g_record.DeviceName);
    EXPECT_EQ(1, zelk::g_net.identSuccesses);

    // Samples of both shown channels arrive, once the start-up hold of the IO line is over.
    ASSERT_TRUE(samplesFlow(3000, 5000)) << g_record.PointComData[0] << " " << g_record.PointComData[1];
    EXPECT_GT(g_record.GoodReplies, 0);
    EXPECT_EQ(0, g_record.BadReplies);
    EXPECT_EQ(0u, zelk::packetStatistics().checksumErrors);

    // The host has set the bridge's line up: 2,000,000 bit/s, 8-N-1, IO nibble 1 = 9.
    EXPECT_EQ(2000000u, first->line().bitRate);
    EXPECT_EQ(0x0A7, first->line().format & 0x1FF);
    EXPECT_EQ(9, (first->line().ioWord >> 4) & 0xF);
    EXPECT_EQ(1, app.ConnectComPortC());
    EXPECT_EQ(2, g_record.LinkInfo.ActiveLink);
}

TEST_F(NetworkLinkRealTime, ADroppedDataConnectionIsConnectedAgain) {
    ASSERT_TRUE(first.start(nete2e::bridgeAt(loopback(2), 0x01)));
    startLink();
    ASSERT_TRUE(samplesFlow(1000, 5000));
    first->dropDataConnection();
    // The next request that cannot be sent reconnects the data channel.
    ASSERT_TRUE(runUntil([&] { return first->counters().dataConnections == 2 && first->dataConnected(); }, 3000));
    EXPECT_TRUE(samplesFlow(2000, 3000));
    EXPECT_EQ(1u, first->counters().controlConnections);
    EXPECT_EQ(1, queries);
}

TEST_F(NetworkLinkRealTime, TheBridgeProgramServesTheLinkToo) {
    testing_support::ChildProcess program;
    ASSERT_TRUE(program.start(ZELK_DEVSIM_PATH, {"--bridge", "--bind", bridgehost::dotted(loopback(2)), "--mac",
                                                 "02:5A:45:10:20:09", "--signal", "1=sine:50", "--signal",
                                                 "2=square:50"}));
    const auto line = program.firstLine(3000);
    ASSERT_TRUE(line);
    devsimprogram::ReadyLine ready;
    ASSERT_TRUE(devsimprogram::parseReadyLine(*line, &ready)) << *line;
    startLink();
    EXPECT_EQ(ready.dataPort, g_record.LinkInfo.ProposedDevice.DataPort);
    EXPECT_EQ(ready.controlPort, g_record.LinkInfo.ProposedDevice.ControlPort);
    EXPECT_EQ(0x09, g_record.LinkInfo.PeerMac[5]);
    ASSERT_TRUE(samplesFlow(3000, 5000));
    program.signal(SIGUSR1);  // the bridge drops the data connection; the host connects again
    EXPECT_TRUE(samplesFlow(3000, 4000));
    program.stop();
}

// --- virtual time ---

TEST_F(NetworkLinkVirtualTime, RediscoveredAtItsNewAddressAfterTheThirdDataTimeOut) {
    settings.point(loopback(1), nete2e::kLoopbackBroadcast);  // one request reaches every bridge of the segment
    devsim::BridgeConfig config = nete2e::bridgeAt(loopback(2), 0x01);
    config.broadcastAddress = nete2e::kLoopbackBroadcast;
    ASSERT_TRUE(first.start(config));
    startLink();
    ASSERT_TRUE(samplesFlow(1000, 5000));

    // Switched off, and back on another address with the same MAC (and new ports).
    first.stop();
    config.address = loopback(3);
    ASSERT_TRUE(second.start(config));
    const uint32_t stoppedAt = virtualLoop.now();
    ASSERT_TRUE(runUntil([] { return g_record.LinkInfo.PeerIp == loopback(3); }, 40000));
    const uint32_t after = virtualLoop.now() - stoppedAt;
    // Three data time-outs of ten 900 ms steps, the first counted from the last data.
    EXPECT_GE(after, 26000u);
    EXPECT_LE(after, 28000u);
    EXPECT_STREQ("FindDrives 3", g_record.TraceText[5]);
    EXPECT_EQ(loopback(3), ipOf(zelk::g_net.rememberedDevice));
    EXPECT_EQ(1, queries);  // a rediscovery is not offered again

    ASSERT_TRUE(samplesFlow(3000, 5000));
    EXPECT_EQ(1u, second->counters().dataConnections);
    EXPECT_EQ(1u, second->counters().controlConnections);
    EXPECT_GT(second->device().counters().packetRequests, 0u);
    EXPECT_EQ(2, loadRelaxed(g_record.LinkKind));
}

TEST_F(NetworkLinkVirtualTime, AnIdenticalReportLeavesNoTraceButFeedsTheCountdown) {
    devsim::BridgeConfig config = nete2e::bridgeAt(loopback(2), 0x01);
    config.reportPeriodMs = 2000;
    ASSERT_TRUE(first.start(config));
    startSettled();
    watchReports = true;
    const uint64_t sentBefore = first->counters().reportsSent;
    runFor(9000);
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(first->counters().reportsSent - sentBefore, reports.size());
    for (const ReportSeen& r : reports) {
        EXPECT_FALSE(r.traced);
        EXPECT_LT(r.countdownBefore, 10);  // at least one 900 ms step since the last report
        EXPECT_EQ(10, r.countdownAfter);
    }
    // A report that changes something is traced again.
    reports.clear();
    first->dropControlConnection();  // the reconnected channel's first report is the same ...
    ASSERT_TRUE(runUntil([&] { return first->counters().controlConnections == 2 && !reports.empty(); }, 12000));
    EXPECT_FALSE(reports.back().traced);
    zelk::hold(20);  // ... but switching the IO line on changes the IO word
    ASSERT_TRUE(runUntil([&] { return reports.size() >= 2; }, 500));
    EXPECT_TRUE(reports.back().traced);
    const std::string expected = std::to_string(zelk::g_net.controlReports) +
                                 " CTR[ByteSize=3 Parity_en=0 Parity_mod=2 StopBits=1 baud_rate=2000000 flow_ctrl=1 IO=0x99]";
    EXPECT_EQ(expected, reports.back().trace);
}

TEST_F(NetworkLinkVirtualTime, ASilentControlChannelIsConnectedAgainAfterTenSteps) {
    ASSERT_TRUE(first.start(nete2e::bridgeAt(loopback(2), 0x01)));
    startSettled();
    ASSERT_TRUE(runUntil([&] { return zelk::g_net.controlCountdown == 10; }, 4000));  // a report just came
    first->setSendReports(false);
    const uint32_t silentFrom = virtualLoop.now();
    ASSERT_TRUE(runUntil([&] { return first->counters().controlConnections == 2; }, 12000));
    const uint32_t after = virtualLoop.now() - silentFrom;
    EXPECT_GE(after, 8100u);
    EXPECT_LE(after, 9100u);
    EXPECT_EQ(0, zelk::g_net.controlReportFlag);
    first->setSendReports(true);  // the new connection gets its report at once
    ASSERT_TRUE(runUntil([] { return zelk::g_net.controlReportFlag == 1; }, 100));
    EXPECT_EQ(1u, first->counters().dataConnections);  // the data channel was left alone
}

TEST_F(NetworkLinkVirtualTime, ASlowBridgeGetsOneRateReportAndNothingOnceSetUp) {
    devsim::BridgeConfig config = nete2e::bridgeAt(loopback(2), 0x01);
    config.line.bitRate = 115200;
    config.reportPeriodMs = 1000;
    ASSERT_TRUE(first.start(config));
    startSettled();
    const devsim::BridgeCounters settled = first->counters();
    EXPECT_EQ(1u, settled.rateChanges);
    EXPECT_EQ(2000000u, first->line().bitRate);
    EXPECT_EQ(0x0A7, first->line().format & 0x1FF);
    EXPECT_EQ(0x9B, first->line().ioWord & 0xFF);  // nibble 1 set up, the IO line off again

    runFor(10000);
    const devsim::BridgeCounters later = first->counters();
    EXPECT_GE(later.reportsSent - settled.reportsSent, 9u);  // the bridge kept reporting ...
    EXPECT_EQ(settled.fullReports, later.fullReports);       // ... and the host sent nothing more
    EXPECT_GE(later.heartbeats - settled.heartbeats, 9u);
}

TEST_F(NetworkLinkVirtualTime, ALateFirstReportStillSetsUpASlowBridgeDuringIdentification) {
    // The device understands only 2,000,000 bit/s; the bridge starts at 115,200 and says so
    // only after the identification's first hold of the IO line.
    devsim::BridgeConfig config = nete2e::bridgeAt(loopback(2), 0x01);
    config.line.bitRate = 115200;
    config.device.lineRate = 2000000;
    ASSERT_TRUE(first.start(config));
    first->setSendReports(false);
    app.Init(&handle, &msgDef, &g_record);
    ASSERT_TRUE(runUntil([] { return zelk::g_net.netPhase == 1 && zelk::ioHold() != 0; }, 3000));
    first->setSendReports(true);
    ASSERT_TRUE(runUntil([] { return linkUp(); }, 3000)) << "bridge at " << first->line().bitRate;
    EXPECT_EQ(2000000u, first->line().bitRate);
    EXPECT_EQ(1u, first->counters().rateChanges);
    zelk::waitForPortSearchThread();
}

TEST_F(NetworkLinkVirtualTime, HoldTwentyThenFiveKeepsTheLineUpForTwenty) {
    ASSERT_TRUE(first.start(nete2e::bridgeAt(loopback(2), 0x01)));
    startSettled();
    ASSERT_FALSE(devsim::ioLineActive(first->line()));
    zelk::hold(20);
    zelk::hold(5);
    EXPECT_EQ(20, zelk::ioHold());
    const uint32_t heldAt = virtualLoop.now();
    ASSERT_TRUE(runUntil([&] { return devsim::ioLineActive(first->line()); }, 100));
    runFor(200);
    const uint32_t frozen = g_record.PointComData[0];
    // 20 steps of 90 ms: the line stays active, and no samples are stored, for 1,710 ms at least.
    runFor(1700 - (virtualLoop.now() - heldAt));
    EXPECT_TRUE(devsim::ioLineActive(first->line()));
    EXPECT_NE(0, zelk::ioHold());
    EXPECT_EQ(frozen, g_record.PointComData[0]);
    ASSERT_TRUE(runUntil([&] { return !devsim::ioLineActive(first->line()); }, 800));
    EXPECT_LE(virtualLoop.now() - heldAt, 1850u);
    EXPECT_EQ(0, zelk::ioHold());
    EXPECT_TRUE(samplesFlow(2000, 3000));
}

TEST_F(NetworkLinkVirtualTime, AnotherBridgesReplyIsIgnoredWhileTheLinkIsUp) {
    settings.point(loopback(1), nete2e::kLoopbackBroadcast);
    devsim::BridgeConfig a = nete2e::bridgeAt(loopback(2), 0x01), b = nete2e::bridgeAt(loopback(3), 0x02);
    a.broadcastAddress = b.broadcastAddress = nete2e::kLoopbackBroadcast;
    ASSERT_TRUE(first.start(a));
    startLink();
    ASSERT_TRUE(second.start(b));
    const int32_t repliesBefore = zelk::g_net.discoveryReplies;
    zelk::g_link.net.FindDrives();  // discovery while the link is up: both bridges answer
    ASSERT_TRUE(runUntil([&] { return second->counters().discoveryAnswered == 1 &&
                                      first->counters().discoveryAnswered == 2; }, 500));
    runFor(500);
    EXPECT_EQ(1, queries);
    EXPECT_EQ(repliesBefore + 1, zelk::g_net.discoveryReplies);  // only the own bridge's reply counted
    EXPECT_EQ(0x01, zelk::g_net.rememberedDevice.Mac[5]);
    EXPECT_EQ(0x01, g_record.LinkInfo.PeerMac[5]);
    EXPECT_EQ(loopback(2), g_record.LinkInfo.PeerIp);
    EXPECT_EQ(0u, second->counters().controlConnections + second->counters().dataConnections);
    EXPECT_EQ(2u, first->counters().dataConnections);  // the own bridge's reply reconnects it
    EXPECT_TRUE(samplesFlow(2000, 3000));
}

TEST_F(NetworkLinkVirtualTime, ABridgeIdleForLessThanFiveIsNotOffered) {
    devsim::BridgeConfig config = nete2e::bridgeAt(loopback(2), 0x01);
    config.identity.idleTime = 4;
    ASSERT_TRUE(first.start(config));
    app.Init(&handle, &msgDef, &g_record);
    ASSERT_TRUE(runUntil([&] { return first->counters().discoveryAnswered == 1; }, 1000));
    runFor(3000);
    EXPECT_EQ(1, zelk::g_net.discoveryReplies);
    EXPECT_EQ(0, queries);
    EXPECT_EQ(0u, first->counters().controlConnections);
    EXPECT_EQ(0, loadRelaxed(g_record.LinkKind));
    zelk::waitForPortSearchThread();
}

}  // namespace
