// The continuous capture on the virtual clock: a simulated acquisition stores samples
// every 30 ms and fires the software trigger every third tick; the main tick follows,
// places the windows as the trace drawing does, and CaptureStep records the frames.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/control/continuous_capture.h"
#include "core/control/main_tick.h"
#include "core/display/frame_renderer.h"
#include "core/display/trace_window.h"
#include "core/lang/extension_hints.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"
#include "platform/event_loop.h"
#include "support/recording_window.h"

namespace {

using core_testing::CoreTest;
using core_testing::linkLoop;
using namespace norvi;

constexpr uint32_t kSamplesPerTick = 100;
constexpr int32_t kSamplesPerScreen = 100;
constexpr int kTicksPerTrigger = 3;
constexpr uint32_t kPreTrigger = 50;  // samples between the trigger point's window end and the receive position

std::string hint() { return g_display.hintText ? g_display.hintText : ""; }
std::string english(int entry) { return TextIn(kEnglish, entry); }

// What the trace drawing does with the window ends each frame.
struct WindowPlacer final : FrameRenderer {
    void renderFrame() override {
        AlignTriggerWindow();
        for (int c = 0; c < g_drives.ChannelCount; ++c) PlaceWindowEnd(c);
    }
    void recreateSurfaces() override {}
};

class ContinuousCapture : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        T_ssDrives_& r = g_drives;
        r.ChannelCount = 2;
        r.ChannelShown[0] = r.ChannelShown[1] = -1;
        r.ChDisplayEnStatusFormMcu = 3;
        r.AcqMode = 1;  // stream family: the software trigger places the window
        r.TimeSizeAdj = r.TimeSizeOnLock = 20;
        r.DipNumber[0] = r.DeviceDipNumber = kSamplesPerScreen;
        r.ClockConnectHardware = 500;
        r.TriggerChannel = 0;
        r.TriggerEnable[0] = 1;
        r.RunFlags = -1;
        // Channel 1 runs 7 samples ahead of channel 0, so that its windows can be told apart.
        for (int c = 0; c < 2; ++c)
            r.PointComData[c] = r.FollowPos[c] = r.WindowEnd[c] = r.RingMark1[c] = 50000u + 7u * uint32_t(c);
        setFrameRenderer(&placer);
        platform::setTimer(&view, 1, 30, [this](uint32_t) {
            deviceStep();
            MainTick();
        });
    }
    void TearDown() override {
        platform::killTimer(&view, 1);
        CoreTest::TearDown();
    }

    // The device: samples arrive only while live; the trigger fires every third tick.
    void deviceStep() {
        T_ssDrives_& r = g_drives;
        if ((r.RunFlags & 1) == 0) return;
        for (int c = 0; c < 2; ++c) r.PointComData[c] += kSamplesPerTick;
        if (++deviceTicks % kTicksPerTrigger != 0 || (r.TriggerEnable[0] & 1) == 0) return;
        r.TriggerFound[0] = 1;
        r.TriggerPos[0] = r.PointComData[0] - kPreTrigger - uint32_t(kSamplesPerScreen);
        triggerEnds.push_back(r.TriggerPos[0] + uint32_t(kSamplesPerScreen));
    }
    void runTicks(int n) { linkLoop().advance(30u * uint32_t(n)); }
    // Runs until acquisition pauses, at most limit ticks; the ticks it took.
    int runUntilPaused(int limit) {
        for (int tick = 1; tick <= limit; ++tick) {
            runTicks(1);
            if ((g_drives.RunFlags & 1) == 0) return tick;
        }
        return -1;
    }
    void startWith(int frames) {
        g_recordedFrames.captureRequest = frames;
        StartCapture();
    }

    WindowPlacer placer;
    testing_support::RecordingWindow view;
    int deviceTicks = 0;
    std::vector<uint32_t> triggerEnds;  // the window end of every trigger frame, in order
};

TEST_F(ContinuousCapture, FiveFramesStartedWhilePausedAreTheFiveAfterTheArmingOne) {
    startWith(2);  // a first capture that ends, paused, on its last frame
    ASSERT_GT(runUntilPaused(20), 0);
    ASSERT_EQ(2, g_recordedFrames.capturedFrames);
    triggerEnds.clear();

    startWith(5);
    EXPECT_EQ(english(79), hint());
    EXPECT_EQ(1, g_drives.RunFlags & 1);  // START resumed acquisition
    const int ticks = runUntilPaused(40);
    ASSERT_EQ(6 * kTicksPerTrigger, ticks);  // the sixth trigger frame completes the capture
    ASSERT_EQ(6u, triggerEnds.size());
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(triggerEnds[size_t(k)], g_recordedFrames.framePositions[0][k]) << "frame " << k;
        EXPECT_EQ(triggerEnds[size_t(k)] + 7u, g_recordedFrames.framePositions[1][k]) << "frame " << k;
    }
    EXPECT_EQ(5, g_recordedFrames.capturedFrames);
    EXPECT_EQ(5, g_recordedFrames.captureTarget);
    EXPECT_EQ(5, CaptureRunningNumber());
    EXPECT_EQ(english(65), hint());

    runTicks(5);  // paused: the last frame is on screen and stays
    EXPECT_EQ(triggerEnds[5], g_drives.WindowEnd[0]);
    EXPECT_EQ(triggerEnds[5] + 7u, g_drives.WindowEnd[1]);

    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        StepRecordedFrame(-1);
        EXPECT_EQ(english(81), hint());
        runTicks(1);
        EXPECT_EQ(g_recordedFrames.framePositions[0][g_recordedFrames.captureTarget], g_drives.WindowEnd[0]);
        shown.push_back(g_recordedFrames.captureTarget);
    }
    for (int i = 0; i < 6; ++i) {
        StepRecordedFrame(+1);
        shown.push_back(g_recordedFrames.captureTarget);
    }
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 1, 1, 2, 3, 4, 5, 5, 5}), shown);
}

TEST_F(ContinuousCapture, StartAt100msPerDivisionIsRefused) {
    g_drives.TimeSizeAdj = 32;
    g_drives.RunFlags = 0;
    startWith(5);
    EXPECT_EQ(english(80), hint());
    EXPECT_EQ(0, g_recordedFrames.captureTarget);
    EXPECT_EQ(0, g_drives.RunFlags & 1);  // acquisition stays paused
    g_drives.RunFlags = -1;
    runTicks(30);
    EXPECT_EQ(0, g_recordedFrames.captureCounter);
}

struct VoidingChange {
    const char* name;
    void (*apply)();
};
std::ostream& operator<<(std::ostream& os, const VoidingChange& c) { return os << c.name; }

class CaptureVoiding : public ContinuousCapture, public ::testing::WithParamInterface<VoidingChange> {};

TEST_P(CaptureVoiding, DropsTheCaptureInProgress) {
    startWith(5);
    runTicks(2 * kTicksPerTrigger);  // the first tick arms (the window moved since START), then two frames
    ASSERT_EQ(2, g_recordedFrames.captureCounter);
    GetParam().apply();
    runTicks(1);
    EXPECT_EQ(0, g_recordedFrames.captureTarget);
    EXPECT_EQ(0, g_recordedFrames.captureCounter);
    runTicks(10 * kTicksPerTrigger);
    EXPECT_EQ(0, g_recordedFrames.captureCounter);
    EXPECT_EQ(1, g_drives.RunFlags & 1);  // never completed, never paused
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CaptureVoiding,
    ::testing::Values(VoidingChange{"TriggerChannelChanged", [] { g_drives.TriggerChannel = 1; }},
                      VoidingChange{"TriggerSwitchedOff", [] { g_drives.TriggerEnable[0] = 0; }},
                      VoidingChange{"TimeBase100msPerDivision", [] { g_drives.TimeSizeAdj = 32; }},
                      VoidingChange{"TriggerChannelCarriesNoData", [] { g_drives.ChDisplayEnStatusFormMcu = 2; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContinuousCapture, TheCounterWrapsAfterTenThousandFrames) {
    startWith(2);
    g_recordedFrames.captureCounter = 9998;
    g_recordedFrames.armed = 1;  // recording goes on, as after a resume without START
    g_recordedFrames.lastPosition[0] = g_drives.WindowEnd[0];
    ASSERT_EQ(4 * kTicksPerTrigger, runUntilPaused(40));
    ASSERT_EQ(4u, triggerEnds.size());
    EXPECT_EQ(triggerEnds[0], g_recordedFrames.framePositions[0][9999]);
    EXPECT_EQ(triggerEnds[1], g_recordedFrames.framePositions[0][10000]);
    EXPECT_EQ(triggerEnds[2], g_recordedFrames.framePositions[0][1]);
    EXPECT_EQ(triggerEnds[3], g_recordedFrames.framePositions[0][2]);
    EXPECT_EQ(0u, g_recordedFrames.framePositions[0][10001]);  // entries above 10 000 stay unused
    EXPECT_EQ(2, g_recordedFrames.captureCounter);
    EXPECT_EQ(2, g_recordedFrames.capturedFrames);
}

TEST_F(ContinuousCapture, StartSwitchesTheTriggerOnAndResumesAcquisition) {
    g_drives.TriggerEnable[0] = 0;
    g_drives.RunFlags = 0;
    startWith(3);
    EXPECT_EQ(1, g_drives.TriggerEnable[0] & 1);
    EXPECT_EQ(1, g_drives.RunFlags & 1);
    EXPECT_EQ(3, g_recordedFrames.captureTarget);
    EXPECT_EQ(0, g_recordedFrames.capturedFrames);
}

TEST_F(ContinuousCapture, StepsAreRefusedWithoutAPausedCapture) {
    StepRecordedFrame(+1);  // nothing recorded
    EXPECT_EQ(english(82), hint());
    startWith(2);
    ASSERT_GT(runUntilPaused(20), 0);
    g_drives.RunFlags = -1;  // live again
    g_display.hintText = nullptr;
    StepRecordedFrame(-1);
    EXPECT_EQ(english(82), hint());
    EXPECT_EQ(2, g_recordedFrames.captureTarget);
}

TEST_F(ContinuousCapture, SteppingToAFrameTheRingHasWrappedPastSaysSo) {
    startWith(3);
    ASSERT_GT(runUntilPaused(20), 0);
    // Frame 1 ends a ring's length before what is newest now; frames 2 and 3 are newer.
    g_recordedFrames.newestWritten[0] = g_recordedFrames.framePositions[0][1] + kRingSize;
    StepRecordedFrame(-1);
    EXPECT_EQ(english(81), hint());
    StepRecordedFrame(-1);
    EXPECT_EQ(ExtensionHintText(ExtensionHint::FrameOverwritten), hint());
    const uint32_t paused = g_drives.FollowPos[0];
    runTicks(1);
    EXPECT_EQ(paused, g_drives.WindowEnd[0]);  // not the samples that overwrote frame 1
}

struct IntactCase {
    const char* name;
    bool live, shown;
    uint32_t newestAhead;    // newestWritten - window end
    uint32_t receiveAhead;   // PointComData - window end
    bool intact;
};
std::ostream& operator<<(std::ostream& os, const IntactCase& c) { return os << c.name; }

class StaleFrames : public CoreTest, public ::testing::WithParamInterface<IntactCase> {};

TEST_P(StaleFrames, AreThoseWhoseSamplesTheRingNoLongerHolds) {
    const IntactCase c = GetParam();
    g_drives.ChannelCount = 1;
    g_drives.ChannelShown[0] = c.shown ? -1 : 0;
    g_drives.RunFlags = c.live ? -1 : 0;
    const uint32_t end = 4000000000u;  // near the counter's wrap
    g_recordedFrames.framePositions[0][7] = end;
    g_recordedFrames.newestWritten[0] = end + c.newestAhead;
    g_drives.PointComData[0] = end + c.receiveAhead;
    EXPECT_EQ(c.intact, RecordedFrameIntact(7, 1602));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleFrames,
    ::testing::Values(IntactCase{"Newest", false, true, 0, 0, true},
                      IntactCase{"FirstSampleIsTheOldestHeld", false, true, kRingSize - 1602, 0, true},
                      IntactCase{"FirstSampleOverwritten", false, true, kRingSize - 1601, 0, false},
                      IntactCase{"AheadOfEverythingWritten", false, true, 0u - 1u, 0, false},
                      IntactCase{"HiddenChannelsDoNotCount", false, false, kRingSize, 0, true},
                      IntactCase{"LiveReceivePositionCounts", true, true, 0, kRingSize, false},
                      IntactCase{"PausedReceivePositionDoesNot", false, true, 0, kRingSize, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
