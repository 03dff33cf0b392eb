// Where the displayed windows lie in the rings: sample levels, the zoom and the stored
// window's size by time base, the trigger modes of the window alignment, the backlog
// drop, the follow position and recorded frames, and a samples-per-screen of 0.

#include <gtest/gtest.h>

#include <ostream>

#include "app/core/picture_fixture.h"
#include "core/display/trace_window.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

using core_testing::PictureTest;
using namespace norvi;

namespace {

class TraceWindowTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        g_drives.DipNumber[0] = 1600;
        g_drives.RunFlags = -1;
        g_drives.AcqMode = 1;
        g_drives.TriggerChannel = 0;
        g_drives.ChDisplayEnStatusFormMcu = 0x3;  // channels 0 and 1 acquiring
    }
    static void paused(int acquisitionIndex, int viewIndex) {
        g_drives.RunFlags = 0;
        g_drives.TimeSizeAdj = uint8_t(acquisitionIndex);
        g_drives.TimeSizeOnLock = uint8_t(viewIndex);
    }
};

TEST(SampleLevel, MapsCodesToLevels) {
    const struct {
        int code, level;
    } cases[] = {{0, -1}, {1, -1}, {2, 0}, {3, 1}, {127, 125}, {253, 251}, {254, 252}, {255, 252}};
    for (const auto& c : cases) EXPECT_EQ(c.level, SampleLevel(c.code)) << "code " << c.code;
}

// ---- ZoomPercent ----------------------------------------------------------------

struct ZoomCase {
    bool live;
    int adj, onLock;
    int32_t dip;
    int zoom;
    int onLockAfter;
};
std::ostream& operator<<(std::ostream& os, const ZoomCase& c) {
    return os << (c.live ? "live " : "stored ") << c.adj << "/" << c.onLock << " D " << c.dip;
}

class ZoomCases : public TraceWindowTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomCases, FollowTheTimeBases) {
    const ZoomCase& c = GetParam();
    g_drives.RunFlags = c.live ? -1 : 0;
    g_drives.TimeSizeAdj = uint8_t(c.adj);
    g_drives.TimeSizeOnLock = uint8_t(c.onLock);
    g_drives.DipNumber[0] = c.dip;
    EXPECT_EQ(c.zoom, ZoomPercent());
    EXPECT_EQ(c.onLockAfter, g_drives.TimeSizeOnLock);
}

// Ring cap for 1600 samples per screen: (8388607 div 1600) x 100 = 524200.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomCases,
    ::testing::Values(ZoomCase{true, 32, 32, 1600, 100, 32},       // fast live time base: no zoom
                      ZoomCase{true, 40, 32, 1600, 400, 32},       // 16 S = 4 x 4 S
                      ZoomCase{true, 52, 32, 1600, 270000, 32},    // S(52) = 2700
                      ZoomCase{true, 52, 32, 40000, 100, 31},      // cap 20900 / 2700 <= 100: limited
                      ZoomCase{false, 24, 32, 1600, 10000, 32},    // 1 ms captured, 100 ms viewed
                      ZoomCase{false, 25, 26, 1600, 200, 26},      // 2 ms -> 4 ms
                      ZoomCase{false, 32, 28, 1600, 100, 28},      // viewed faster: no zoom
                      ZoomCase{false, 38, 40, 1600, 400, 40},      // 4 S -> 16 S
                      ZoomCase{false, 38, 38, 1600, 100, 38},
                      ZoomCase{false, 0, 37, 1600, 200000, 36}));  // 1 ns -> 2 S exceeds the ring

TEST_F(TraceWindowTest, AZoomOutBeyondTheRingLowersTheViewingTimeBaseOneStepPerCallUntilItFits) {
    paused(0, 37);  // 1 ns captured, 2 S viewed
    int lowered = 0;
    for (int call = 0; call < 60; ++call) {
        const int before = g_drives.TimeSizeOnLock;
        const int zoom = ZoomPercent();
        const int after = g_drives.TimeSizeOnLock;
        if (after == before) {
            // It fits: the window spans no more samples than a ring holds.
            EXPECT_EQ(500000, zoom);
            EXPECT_LE(int64_t(1600) * zoom / 100, int64_t(kRingMask));
            break;
        }
        ASSERT_EQ(before - 1, after);
        ++lowered;
    }
    // 5 uS (index 15) is the slowest view whose zoom of 5000 fits 1600 samples per screen.
    EXPECT_EQ(15, g_drives.TimeSizeOnLock);
    EXPECT_EQ(22, lowered);
}

TEST_F(TraceWindowTest, ZoomLeavesAViewingTimeBaseOf0Alone) {
    g_drives.TimeSizeAdj = 52;
    g_drives.TimeSizeOnLock = 0;
    g_drives.DipNumber[0] = 0x7FFFFF;  // cap 100: limited
    EXPECT_EQ(100, ZoomPercent());
    EXPECT_EQ(0, g_drives.TimeSizeOnLock);
}

// ---- StoredWindowSamples ------------------------------------------------------------

struct StoredCase {
    int adj, onLock;
    int32_t n, zoomIn;
    int32_t samples, zoomOut;
};
std::ostream& operator<<(std::ostream& os, const StoredCase& c) {
    return os << c.adj << "/" << c.onLock << " N " << c.n << " Z " << c.zoomIn;
}

class StoredCases : public TraceWindowTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredCases, SizeTheWindow) {
    const StoredCase& c = GetParam();
    paused(c.adj, c.onLock);
    int32_t zoom = c.zoomIn;
    EXPECT_EQ(c.samples, StoredWindowSamples(c.n, zoom));
    EXPECT_EQ(c.zoomOut, zoom);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredCases,
    ::testing::Values(
        // Viewed at the capture time base or slower (W = 1600).
        StoredCase{32, 32, 1600, 400, 1600, 400}, StoredCase{32, 32, 2000, 100, 2000, 100},
        StoredCase{32, 33, 800, 400, 1600, 200},   // 3200 samples spanned: W points at half the zoom
        StoredCase{32, 33, 800, 150, 1200, 100},   // 1200 spanned: one point per sample
        // Viewed faster: the window shrinks by the ratio of the time bases, Z passes.
        StoredCase{32, 28, 1600, 100, 160, 100},   // 100 ms captured, 10 ms viewed
        StoredCase{27, 25, 1600, 100, 640, 100},   // 5 ms captured, 2 ms viewed
        StoredCase{32, 0, 1600, 100, 1, 100},      // 1600 / 10^8 is 0: one point
        StoredCase{45, 39, 1600, 300, 1600, 300}));  // both slow: index 38's mantissa and decade

// ---- AlignTriggerWindow -----------------------------------------------------------

TEST_F(TraceWindowTest, MeanDivisorFollowsTheTimeBase) {
    const struct {
        int index;
        uint32_t divisor;
    } cases[] = {{0, 60000}, {25, 60000}, {26, 30000}, {27, 22000}, {28, 12000},
                 {29, 6000}, {30, 5000},  {31, 4000},  {32, 4000},  {52, 4000}};
    for (const auto& c : cases) {
        g_drives.TimeSizeAdj = uint8_t(c.index);
        AlignTriggerWindow();
        EXPECT_EQ(c.divisor, g_drives.MeanDivisor) << "index " << c.index;
    }
}

TEST_F(TraceWindowTest, ThePendingAutomaticLevelIsTheMeanOfAnAnalogueTriggerChannel) {
    g_drives.ChannelMean[0] = 77;
    g_drives.TriggerLevel[0] = 151;
    g_drives.AutoLevelPending = 0;
    AlignTriggerWindow();
    EXPECT_EQ(151, g_drives.TriggerLevel[0]);
    g_drives.AutoLevelPending = 1;
    AlignTriggerWindow();
    EXPECT_EQ(77, g_drives.TriggerLevel[0]);
    g_drives.DigitalChannel[0] = 1;
    g_drives.TriggerLevel[0] = 4;
    AlignTriggerWindow();
    EXPECT_EQ(4, g_drives.TriggerLevel[0]);
}

TEST_F(TraceWindowTest, FreeRunningStreamStepsAScreenOnceOneIsReceivedAndSyncsTheOthers) {
    g_drives.WindowEnd[0] = 1000;
    g_drives.PointComData[0] = 2599;
    g_drives.PointComData[1] = 7000;
    g_drives.WindowEnd[1] = 5;
    AlignTriggerWindow();
    EXPECT_EQ(1000u, g_drives.WindowEnd[0]);  // 1599 received: not a screen yet
    EXPECT_EQ(5u, g_drives.WindowEnd[1]);
    g_drives.PointComData[0] = 2600;
    AlignTriggerWindow();
    EXPECT_EQ(2600u, g_drives.WindowEnd[0]);
    EXPECT_EQ(7000u, g_drives.WindowEnd[1]);  // as far behind its receive position as channel 0
}

TEST_F(TraceWindowTest, FreeRunningStreamCountsAcrossTheWrapOfPositions) {
    g_drives.WindowEnd[0] = 0xFFFFFF00u;
    g_drives.PointComData[0] = 0x640;  // 0x740 = 1856 samples later
    AlignTriggerWindow();
    EXPECT_EQ(0x540u, g_drives.WindowEnd[0]);
}

TEST_F(TraceWindowTest, FreeRunningBlockFamilyEndsAtTheReceivePosition) {
    g_drives.AcqMode = 2;
    g_drives.PointComData[0] = 1234;
    g_drives.PointComData[1] = 2000;
    AlignTriggerWindow();
    EXPECT_EQ(1234u, g_drives.WindowEnd[0]);
    EXPECT_EQ(2000u, g_drives.WindowEnd[1]);
}

TEST_F(TraceWindowTest, WithoutAFamilyFreeRunningMovesNothing) {
    g_drives.AcqMode = 0;
    g_drives.PointComData[0] = 50000;
    g_drives.WindowEnd[0] = 7;
    AlignTriggerWindow();
    EXPECT_EQ(7u, g_drives.WindowEnd[0]);
}

TEST_F(TraceWindowTest, DeviceTriggeredSteppingAdvancesFrameByFrame) {
    for (int32_t enable : {2, 3}) {
        g_drives.TriggerEnable[0] = enable;
        g_drives.StepPos[0] = 100;
        g_drives.WindowEnd[0] = 9;
        g_drives.PointComData[0] = 1699;
        AlignTriggerWindow();
        EXPECT_EQ(9u, g_drives.WindowEnd[0]) << enable;
        EXPECT_EQ(100u, g_drives.StepPos[0]);
        g_drives.PointComData[0] = 1700;
        g_drives.PointComData[1] = 3000;
        AlignTriggerWindow();
        EXPECT_EQ(1700u, g_drives.StepPos[0]) << enable;
        EXPECT_EQ(1700u, g_drives.WindowEnd[0]);
        EXPECT_EQ(3000u, g_drives.WindowEnd[1]);
    }
}

TEST_F(TraceWindowTest, SoftwareTriggerOfTheStreamFamilyWaitsForAScreenAfterTheTrigger) {
    g_drives.TriggerEnable[0] = 1;
    g_drives.TriggerPos[0] = 500;
    g_drives.WindowEnd[0] = 9;
    g_drives.PointComData[0] = 2100;
    AlignTriggerWindow();
    EXPECT_EQ(9u, g_drives.WindowEnd[0]);  // no trigger found yet
    g_drives.TriggerFound[0] = 1;
    g_drives.PointComData[0] = 2099;
    AlignTriggerWindow();
    EXPECT_EQ(9u, g_drives.WindowEnd[0]);
    EXPECT_EQ(1, g_drives.TriggerFound[0]);
    g_drives.PointComData[0] = 2100;
    g_drives.PointComData[1] = 4100;
    AlignTriggerWindow();
    EXPECT_EQ(2100u, g_drives.WindowEnd[0]);
    EXPECT_EQ(4100u, g_drives.WindowEnd[1]);
    EXPECT_EQ(0, g_drives.TriggerFound[0]);  // used
}

TEST_F(TraceWindowTest, SoftwareTriggerOfTheBlockFamilyEndsWhereTheLibraryFoundIt) {
    g_drives.AcqMode = 2;
    g_drives.TriggerEnable[0] = 1;
    g_drives.TriggeredEnd[0] = 4321;
    g_drives.PointComData[0] = 5000;
    g_drives.PointComData[1] = 6000;
    AlignTriggerWindow();
    EXPECT_EQ(4321u, g_drives.WindowEnd[0]);
    EXPECT_EQ(5321u, g_drives.WindowEnd[1]);
}

TEST_F(TraceWindowTest, SyncLeavesChannelsThatAreNotAcquiring) {
    g_drives.TriggerChannel = 1;
    g_drives.ChDisplayEnStatusFormMcu = 0x6;  // channels 1 and 2
    g_drives.WindowEnd[1] = 100;
    g_drives.PointComData[1] = 300;
    g_drives.PointComData[2] = 1000;
    g_drives.WindowEnd[0] = 55;
    SyncChannelWindows();
    EXPECT_EQ(800u, g_drives.WindowEnd[2]);
    EXPECT_EQ(55u, g_drives.WindowEnd[0]);
    EXPECT_EQ(100u, g_drives.WindowEnd[1]);
}

// ---- PlaceWindowEnd ------------------------------------------------------------------

TEST_F(TraceWindowTest, AFastLiveChannelFarBehindDropsItsBacklogKeepingTheNewestScreen) {
    clearRing(0);
    g_drives.TimeSizeAdj = 20;
    g_drives.DipNumber[0] = 100;
    g_drives.WindowEnd[0] = 1000;
    g_drives.PointComData[0] = 1000 + 5 * 100 + 3200 - 1;  // not yet too far behind
    PlaceWindowEnd(0);
    EXPECT_EQ(4699u, g_drives.PointComData[0]);
    // Samples 4600..4700 hold their own position's low byte.
    for (uint32_t p = 4500; p <= 4700; ++p) g_drives.Ring[0][p] = uint8_t(p);
    g_drives.PointComData[0] = 4700;
    PlaceWindowEnd(0);
    EXPECT_EQ(1300u, g_drives.PointComData[0]);  // WindowEnd + 3 D
    EXPECT_EQ(1000u, g_drives.WindowEnd[0]);
    for (uint32_t j = 0; j <= 100; ++j) ASSERT_EQ(uint8_t(4700 - j), g_drives.Ring[0][1300 - j]) << j;
    EXPECT_EQ(0, g_drives.Ring[0][1199]);
    clearRing(0);
}

TEST_F(TraceWindowTest, SlowTimeBasesIdleChannelsAndStoredDataFollowTheFollowPosition) {
    g_drives.FollowPos[0] = 777;
    g_drives.FollowPos[2] = 888;
    g_drives.TimeSizeAdj = 32;
    PlaceWindowEnd(0);
    EXPECT_EQ(777u, g_drives.WindowEnd[0]);
    g_drives.TimeSizeAdj = 20;
    PlaceWindowEnd(2);  // not acquiring
    EXPECT_EQ(888u, g_drives.WindowEnd[2]);
    g_drives.RunFlags = 0;
    g_drives.FollowPos[0] = 999;
    PlaceWindowEnd(0);
    EXPECT_EQ(999u, g_drives.WindowEnd[0]);
}

TEST_F(TraceWindowTest, ARecordedFrameIsShownOnlyWhilePaused) {
    g_recordedFrames.captureTarget = 3;
    g_recordedFrames.framePositions[1][3] = 31337;
    g_recordedFrames.newestWritten[1] = 40000;  // the ring still holds the frame
    g_drives.FollowPos[1] = 5;
    g_drives.TimeSizeAdj = 32;
    PlaceWindowEnd(1);
    EXPECT_EQ(5u, g_drives.WindowEnd[1]);
    g_drives.RunFlags = 0;
    PlaceWindowEnd(1);
    EXPECT_EQ(31337u, g_drives.WindowEnd[1]);
}

TEST_F(TraceWindowTest, AFrameTheRingHasWrappedPastIsNotShown) {
    g_drives.RunFlags = 0;
    g_drives.DipNumber[0] = 1600;
    g_drives.FollowPos[1] = 5;
    g_recordedFrames.captureTarget = 3;
    g_recordedFrames.framePositions[1][3] = 100000;
    // Its 1602 samples end at 100000: the ring holds them until the newest sample written
    // is a ring's length past their first one, 98398.
    g_recordedFrames.newestWritten[1] = 98398u + kRingSize;
    PlaceWindowEnd(1);
    EXPECT_EQ(100000u, g_drives.WindowEnd[1]);
    g_recordedFrames.newestWritten[1] += 1;
    PlaceWindowEnd(1);
    EXPECT_EQ(5u, g_drives.WindowEnd[1]);  // the paused window, not other data as frame 3
}

TEST_F(TraceWindowTest, SamplesPerScreenOf0CountsAsOne) {
    g_drives.DipNumber[0] = 0;  // only a capture file can hold it
    EXPECT_EQ(1, DisplayDipNumber());
    g_drives.WindowEnd[0] = 10;
    g_drives.PointComData[0] = 11;
    AlignTriggerWindow();
    EXPECT_EQ(11u, g_drives.WindowEnd[0]);
    paused(52, 52);
    EXPECT_EQ(270000, ZoomPercent());
    g_drives.DipNumber[0] = -5;
    EXPECT_EQ(1, DisplayDipNumber());
    g_drives.DipNumber[0] = 0x7FFFFFFF;
    EXPECT_EQ(0x7FFFFF, DisplayDipNumber());
}

}  // namespace
