// The link library's interface and lifecycle: Init, the 30 ms schedule, message routing,
// the commit of the link kind, the version and connection queries.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "link_fixture.h"
#include "link_state.h"
#include "platform/async_socket.h"
#include "platform/clock.h"
#include "timer_schedule.h"

using testing_support::LinkFixture;

namespace {
// Outlives a single test, so each test that records steps clears it before Init.
std::vector<std::pair<uint32_t, int>> g_steps;  // (tick count, step period)
void recordStep(int periodMs) { g_steps.emplace_back(platform::tickCount(), periodMs); }
}  // namespace

using LinkApp = LinkFixture;

// The record is static and shared by the tests, so old contents may be left in it. Both Inits run
// in one test without a library reset in between, which makes the second one a restart.
TEST_F(LinkApp, FirstInitSetsInitialValuesAndASecondInitClearsNothing) {
    std::memset(&record, 0x5A, 64);  // leftovers that the first Init must clear
    init();
    EXPECT_EQ(0, record.AcqMode);
    EXPECT_EQ(100, record.VoltsSpec);
    EXPECT_EQ(1, record.ComPort);
    EXPECT_EQ(500, record.ClockConnectHardware);
    EXPECT_EQ(800, record.ScreenRight);
    EXPECT_EQ(50, record.TriggerX);
    EXPECT_EQ(-1, record.RunFlags);
    EXPECT_EQ(-1, record.ChannelShown[1]);
    EXPECT_EQ(0, record.ChannelShown[2]);
    EXPECT_EQ(50, record.ChannelOffset[3]);
    EXPECT_EQ(100, record.ChannelOffset[8]);
    EXPECT_EQ(1600, record.DipNumber[7]);
    EXPECT_EQ(0, record.DipNumber[8]);
    EXPECT_EQ(4, record.FactorIndex[7]);
    EXPECT_EQ(0, record.FactorIndex[8]);
    EXPECT_EQ(151, record.TriggerLevel[0]);
    EXPECT_EQ(0, record.TriggerLevel[8]);
    EXPECT_EQ(32, record.TimeSizeAdj);
    EXPECT_STREQ("Zelk-XXX  ", record.DeviceName);
    EXPECT_EQ(100u, record.MeanDivisor);
    EXPECT_EQ(0xFF, record.RequestFrame[0]);
    EXPECT_EQ(4, record.BlockHeader[3]);
    EXPECT_NE('\0', record.WebAddress[0]);

    app.Exit();
    // One value among the settings and one deep inside a ring: a second Init that cleared either
    // area would lose its marker.
    record.ChannelOffset[0] = 77;
    record.Ring[3][12345] = 9;
    init();
    EXPECT_EQ(77, record.ChannelOffset[0]);
    EXPECT_EQ(9, record.Ring[3][12345]);
}

TEST_F(LinkApp, FirstInitKeepsThePortMarksTheProgramLoaded) {
    std::memset(&record, 0x5A, 64);
    // Set after the memset, so the fill pattern cannot overwrite the marks. The fixture zeroes
    // PortMark before each test because Init does not.
    record.PortMark[3] = 0xAA;
    record.PortMark[0] = 0xAA;
    init();
    EXPECT_EQ(0xAA, record.PortMark[3]);
    EXPECT_EQ(0xAA, record.PortMark[0]);
    EXPECT_EQ(0, record.PortMark[4]);
    // Shows that this was a full first Init, which spared the marks and not the whole record.
    EXPECT_EQ(0, record.AcqMode);
}

TEST_F(LinkApp, InitWritesTheDeviceTagIntoTheCallersDefinition) {
    init();
    EXPECT_STREQ("Zelk", msgDef.DeviceTag);
}

TEST_F(LinkApp, VersionNeedsNetworkLibrary402) {
    struct Case { int32_t (*net)(); int32_t expected; };
    const Case cases[] = {
        {nullptr, 405},  // the real network library
        {[]() -> int32_t { return 401; }, 0},
        {[]() -> int32_t { return 402; }, 405},
        {[]() -> int32_t { return 500; }, 405},
    };
    // Runs without Init: the version query has to answer before the library is started. 401 gives
    // 0, while 402 and anything newer give 405.
    for (const Case& c : cases) {
        zelk::g_link.netVersion = c.net;
        EXPECT_EQ(c.expected, app.GetVer());
    }
}

TEST_F(LinkApp, StepsFireEvery3rd12thAnd30thTick) {
    g_steps.clear();
    init();
    zelk::g_schedule.stepObserver = recordStep;
    loop->advance(900);
    // With a 30 ms tick, the 3rd, 12th and 30th ticks fall at 90, 360 and 900 ms. When two steps
    // share a tick the shorter period comes first. At 900 ms the 360 ms step is absent, since 900
    // / 360 is not whole.
    const std::vector<std::pair<uint32_t, int>> expected = {
        {90, 90}, {180, 90}, {270, 90}, {360, 90}, {360, 360}, {450, 90}, {540, 90},
        {630, 90}, {720, 90}, {720, 360}, {810, 90}, {900, 90}, {900, 900},
    };
    EXPECT_EQ(expected, g_steps);
}

TEST_F(LinkApp, SearchWindowClosesAfter18Seconds) {
    init();
    // One millisecond short of 18,000, so the next advance pins the exact moment of closing.
    loop->advance(17999);
    EXPECT_EQ(0, record.StartupStage);
    loop->advance(1);
    EXPECT_EQ(1, record.StartupStage);
}

TEST_F(LinkApp, NoTimerWithTimerIdZeroAndNoneAfterExit) {
    g_steps.clear();
    msgDef.LinkTimerId = 0;
    init();
    zelk::g_schedule.stepObserver = recordStep;
    loop->advance(1000);
    EXPECT_TRUE(g_steps.empty());

    app.Exit();
    msgDef.LinkTimerId = 11;
    // The observer is not installed again: it survives Exit and a new Init, as the single step
    // after 90 ms shows.
    init();
    loop->advance(90);
    EXPECT_EQ(1u, g_steps.size());
    app.Exit();
    // A timer still running would add eleven 90 ms steps here.
    loop->advance(1000);
    EXPECT_EQ(1u, g_steps.size());
}

TEST_F(LinkApp, MessageClaimedByTheNetworkLibraryGoesNoFurther) {
    // With the info notification numbered like the discovery socket's message, the network
    // library claims it (an event with an error code is ignored there) and no trace is written.
    msgDef.InfoMsg = msgDef.UdpSocketMsg;
    init();
    DATA_CONNECT_MSG_DEF_STRUCT notify{};
    const char text[] = "should not be traced";
    // Emptied first, so that text left by an earlier test cannot pass for a trace of this message.
    std::memset(record.TraceText[0], 0, sizeof record.TraceText[0]);
    EXPECT_EQ(1, app.OnMessage(uint32_t(msgDef.UdpSocketMsg), platform::WParam(text),
                               platform::makeSelectReply(platform::kFdRead, 5)));
    EXPECT_STREQ("", record.TraceText[0]);
    (void)notify;
}

TEST_F(LinkApp, InfoMessageIsTracedAsType0) {
    init();
    DATA_CONNECT_MSG_DEF_STRUCT notify{};
    notify.NotifyParam = 0;
    const char text[] = "IP: 127.0.0.1,8991";
    // The fixture numbers eight messages from 1125 to 1132, so 1131 is one of them. 1200 lies
    // outside that range, and OnMessage answers 0 for it.
    EXPECT_EQ(1, app.OnMessage(1131, platform::WParam(text), platform::LParam(&notify)));
    EXPECT_STREQ(text, record.TraceText[0]);
    EXPECT_EQ(0, app.OnMessage(1200, 0, 0));
}

TEST_F(LinkApp, ConnectComPortCCommitsTheLinkKind) {
    init();
    // Set by hand in place of a link that was really found; ConnectComPortC copies it to
    // ActiveLink.
    record.LinkKind = 1;
    EXPECT_EQ(1, app.ConnectComPortC());
    EXPECT_EQ(1, record.LinkInfo.ActiveLink);
    EXPECT_STREQ("Local_USB", record.LinkInfo.PeerName);
    EXPECT_STREQ("ConnectComPortC", record.TraceText[3]);

    // A second commit without Exit replaces the first.
    record.LinkKind = 2;
    EXPECT_EQ(1, app.ConnectComPortC());
    EXPECT_EQ(2, record.LinkInfo.ActiveLink);
}

TEST_F(LinkApp, NetConnectStateBeforeAnyAcceptedDeviceLeavesItsArgument) {
    init();
    NET_DISCOVERY_RET_DATA_STRUCT out;
    // A fill pattern makes any written byte visible. On a return of 0 the caller's struct holds
    // whatever it held before.
    std::memset(&out, 0x3C, sizeof out);
    EXPECT_EQ(0, app.GetNetConnectSt(&out));
    for (size_t i = 0; i < sizeof out; ++i) ASSERT_EQ(0x3C, reinterpret_cast<uint8_t*>(&out)[i]);
    EXPECT_EQ(1, app.LoadNetDiscoveryDataDefault(&out));
}

// The expected RingMark2 is the current channel's WindowEnd minus DipNumber[0] * 31 / 32, masked
// to the ring's 0x7FFFFF. For 1600 the distance is 1550, so an end of 5000 gives 3450; an end of
// 10 gives -1540, which wraps to 8387068.
TEST_F(LinkApp, RingMarksFromTheDisplayedWindows) {
    init();
    struct Case { int32_t channelCount, current, dip; uint32_t windowEnd; uint32_t expectedMark2; };
    const Case cases[] = {
        {8, 2, 1600, 5000, 5000 - 1550},
        {8, 2, 1600, 10, (10u - 1550u) & 0x7FFFFF},   // negative difference wraps into the ring
        {8, 2, -100, 10, 10 + 96},                      // -3100 / 32 truncates to -96, not -97
        {8, 2, 1600, 0x7FFFFF + 40u, (0x7FFFFF + 40u - 1550u) & 0x7FFFFF},
    };
    for (const Case& c : cases) {
        record.ChannelCount = c.channelCount;
        record.CurrentChannel = c.current;
        record.DipNumber[0] = c.dip;
        for (int ch = 0; ch < 9; ++ch) {
            // A different end for each channel, so a mark taken from the wrong channel shows up.
            record.WindowEnd[ch] = c.windowEnd + uint32_t(ch);
            record.RingMark1[ch] = 0xDEAD;
        }
        // Undoes the per-channel offset for the current channel, from which RingMark2 is worked
        // out.
        record.WindowEnd[c.current] = c.windowEnd;
        EXPECT_EQ(1, app.SetRxDataEndPointC());
        EXPECT_EQ(c.expectedMark2, record.RingMark2) << c.dip << " " << c.windowEnd;
        // RingMark1 is the plain window end, not masked: in the last case it lies beyond 0x7FFFFF.
        EXPECT_EQ(c.windowEnd + 7, record.RingMark1[7]);
        EXPECT_EQ(0xDEADu, record.RingMark1[8]);  // slot 8 is not a channel in use
    }
    // Channels 0 to 2 remain in use, so slot 3 is the first that must keep its old value.
    record.ChannelCount = 3;
    record.RingMark1[3] = 0xBEEF;
    app.SetRxDataEndPointC();
    EXPECT_EQ(0xBEEFu, record.RingMark1[3]);
}
