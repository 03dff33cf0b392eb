// The operations the keys, the pointer and the menus share: time base steps, line moves,
// offset and trigger-level steps, and scrolling over stored data.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/commands/key_operations.h"
#include "core/state/display_state.h"
#include "core/state/model_globals.h"
#include "core/state/program_globals.h"
#include "core/state/spectrum_periods.h"
#include "core/state/tick_state.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

using KeyOperations = CoreTest;

// Both time bases are given and both are expected back, so a step that moves the wrong one fails
// even where its own value is right.
struct TimebaseCase {
    const char* name;
    bool live;
    int adj, onLock, direction;
    int expectedAdj, expectedOnLock;
};
std::ostream& operator<<(std::ostream& os, const TimebaseCase& c) { return os << c.name; }

class TimebaseSteps : public CoreTest, public ::testing::WithParamInterface<TimebaseCase> {};

TEST_P(TimebaseSteps, StayWithinTheirLimits) {
    const TimebaseCase c = GetParam();
    // The run state decides which value StepTimebase moves: adj while live, onLock while paused.
    g_drives.RunFlags = c.live ? -1 : 0;
    g_drives.TimeSizeAdj = uint8_t(c.adj);
    g_drives.TimeSizeOnLock = uint8_t(c.onLock);
    StepTimebase(c.direction);
    EXPECT_EQ(c.expectedAdj, g_drives.TimeSizeAdj);
    EXPECT_EQ(c.expectedOnLock, g_drives.TimeSizeOnLock);
}

// Live steps stay within 0 to 52. Paused steps share the upper end, but their lower end depends on
// the acquisition's time base: with adj 20 it is 20 - 11 = 9, so 10 goes to 9 and 9 stays. With
// adj 5 the difference would be negative, and the limit is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimebaseSteps,
    ::testing::Values(TimebaseCase{"LiveLongerAtTheEnd", true, 52, 20, +1, 52, 20},
                      TimebaseCase{"LiveShorterAtZero", true, 0, 20, -1, 0, 20},
                      TimebaseCase{"LiveLonger", true, 20, 7, +1, 21, 7},
                      TimebaseCase{"LiveShorter", true, 20, 7, -1, 19, 7},
                      TimebaseCase{"PausedLongerPassesTheAcquisition", false, 20, 51, +1, 20, 52},
                      TimebaseCase{"PausedLongerAtTheEnd", false, 20, 52, +1, 20, 52},
                      TimebaseCase{"PausedShorterDownToElevenBelow", false, 20, 10, -1, 20, 9},
                      TimebaseCase{"PausedShorterStopsElevenBelow", false, 20, 9, -1, 20, 9},
                      TimebaseCase{"PausedShorterAtZero", false, 5, 0, -1, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Crossing from 37 to 38 sets SlowTimebase and copies the window ends into ChannelSpare. The way
// back clears the flag at 37 but leaves the copies.
TEST_F(KeyOperations, TheSlowTimeBasesStartAt38AndKeepEachWindowEnd) {
    g_drives.RunFlags = -1;
    g_drives.ChannelCount = 3;
    g_drives.TimeSizeAdj = 37;
    for (int c = 0; c < 9; ++c) {
        g_drives.WindowEnd[c] = 1000u + uint32_t(c);
        // The 7 marks entries that were not written. With three channels, entries 0 to 2 take 1000
        // to 1002 and entry 3 must still be 7.
        g_drives.ChannelSpare[c] = 7;
    }
    StepTimebase(+1);
    EXPECT_EQ(38, g_drives.TimeSizeAdj);
    EXPECT_EQ(1, g_drives.SlowTimebase);
    EXPECT_EQ((std::vector<uint32_t>{1000, 1001, 1002, 7}),
              (std::vector<uint32_t>(g_drives.ChannelSpare, g_drives.ChannelSpare + 4)));
    StepTimebase(+1);  // 39: no second copy
    // Changed so that a copy made on coming back down to 38 would show as 5. The last check finds
    // 1000: only the step up from 37 copies.
    g_drives.WindowEnd[0] = 5;
    StepTimebase(-1);
    EXPECT_EQ(1, g_drives.SlowTimebase);  // 38 is still slow
    StepTimebase(-1);
    EXPECT_EQ(37, g_drives.TimeSizeAdj);
    EXPECT_EQ(0, g_drives.SlowTimebase);
    EXPECT_EQ(1000u, g_drives.ChannelSpare[0]);
}

// Each line moves by keyStep and is held at the edge instead of refusing the step: 5 - 10 gives 0
// and 795 + 10 gives 800. The time lines take their edges from the screen's left and right, the
// volt lines from 0 and 500.
TEST_F(KeyOperations, LinesMoveByTheKeyStepAndStopAtTheEdges) {
    g_drives.ScreenLeft = 0;
    g_drives.ScreenRight = 800;
    g_tick.keyStep = 10;
    g_display.cursorFlags = 0;
    g_drives.TriggerX = 5;
    MoveTimeLine(-1);
    EXPECT_EQ(0, g_drives.TriggerX);
    g_drives.TriggerX = 795;
    MoveTimeLine(+1);
    EXPECT_EQ(800, g_drives.TriggerX);
    g_drives.TriggerX = 400;
    MoveTimeLine(+1);
    EXPECT_EQ(410, g_drives.TriggerX);

    // The flag bits choose which line of a pair moves, so the other line is checked to have kept
    // its place.
    g_display.cursorFlags = 2;  // bit 1: vertical line 2
    g_display.vCursor2X = 100;
    MoveTimeLine(-1);
    EXPECT_EQ(90, g_display.vCursor2X);
    EXPECT_EQ(410, g_drives.TriggerX);

    // Close enough to both ends for a step of 10 to pass them: 3 - 10 = -7 is held at 0 and 495 +
    // 10 = 505 at 500.
    g_display.hCursorY[0] = 3;
    g_display.hCursorY[1] = 495;
    g_display.cursorFlags = 0;
    MoveVoltLine(-1);
    EXPECT_EQ(0, g_display.hCursorY[0]);
    g_display.cursorFlags = 1;  // bit 0: horizontal line 2
    MoveVoltLine(+1);
    EXPECT_EQ(500, g_display.hCursorY[1]);
    EXPECT_EQ(0, g_display.hCursorY[0]);
}

// A nonzero spectrumPeriodPx blocks the first vertical line only. With bit 1 of cursorFlags set,
// the same call moves the second line as usual.
TEST_F(KeyOperations, VerticalLineOneIsLockedWhileTheSpectrumPeriodShows) {
    g_drives.TriggerX = 300;
    g_display.cursorFlags = 0;
    g_spectrumPeriods.spectrumPeriodPx = 25;
    MoveTimeLine(+1);
    EXPECT_EQ(300, g_drives.TriggerX);
    g_display.cursorFlags = 2;
    // Read beforehand because this case does not set the line's position itself.
    const int before = g_display.vCursor2X;
    MoveTimeLine(+1);
    EXPECT_EQ(before + 1, g_display.vCursor2X);
}

struct OffsetCase {
    const char* name;
    int offset, direction, step, expected;
};
std::ostream& operator<<(std::ostream& os, const OffsetCase& c) { return os << c.name; }

class OffsetSteps : public CoreTest, public ::testing::WithParamInterface<OffsetCase> {};

// The limits come from g_model, so they are set here to 50 and 200. The channel must also be
// current and shown, or StepOffset would leave the offset as it is.
TEST_P(OffsetSteps, KeepTheModelsLimits) {
    const OffsetCase c = GetParam();
    g_model.offsetMin = 50;
    g_model.offsetMax = 200;
    g_drives.CurrentChannel = 2;
    g_drives.ChannelShown[2] = -1;
    g_drives.ChannelOffset[2] = c.offset;
    g_tick.keyStep = c.step;
    StepOffset(c.direction);
    EXPECT_EQ(c.expected, g_drives.ChannelOffset[2]);
}

// A step past a limit ends on it: 199 + 10 is held at 200 and 55 - 10 at 50. The pair 60 and 61
// checks the edge itself, since 60 - 10 reaches 50 exactly and 61 - 10 = 51 needs no limit.
INSTANTIATE_TEST_SUITE_P(Cases, OffsetSteps,
                         ::testing::Values(OffsetCase{"UpToTheTop", 199, +1, 10, 200},
                                           OffsetCase{"Up", 100, +1, 10, 110},
                                           OffsetCase{"DownToTheBottom", 55, -1, 10, 50},
                                           OffsetCase{"DownJustAboveTheBottom", 60, -1, 10, 50},
                                           OffsetCase{"Down", 61, -1, 10, 51}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyOperations, TheOffsetOfAHiddenDigitalOrAbsentChannelStays) {
    g_drives.ChannelCount = 4;
    // All nine entries are shown and given an offset first, so every channel tried below has just
    // one reason to stay: 1 is hidden, 2 is digital and 5 lies beyond the count of 4.
    for (int c = 0; c < 9; ++c) {
        g_drives.ChannelShown[c] = -1;
        g_drives.ChannelOffset[c] = 100;
    }
    g_drives.ChannelShown[1] = 0;
    g_drives.DigitalChannel[2] = 1;
    for (int c : {1, 2, 5}) {
        g_drives.CurrentChannel = c;
        StepOffset(+1);
        EXPECT_EQ(100, g_drives.ChannelOffset[c]) << c;
    }
}

struct LevelCase {
    const char* name;
    int level, direction, step, expected;
};
std::ostream& operator<<(std::ostream& os, const LevelCase& c) { return os << c.name; }

class LevelSteps : public CoreTest, public ::testing::WithParamInterface<LevelCase> {};

// StepTriggerLevel gets its step as an argument, whereas StepOffset reads keyStep. The channel
// must be the triggering one, enabled and shown for the level to move.
TEST_P(LevelSteps, StayWithin1And251) {
    const LevelCase c = GetParam();
    g_drives.TriggerChannel = 3;
    g_drives.TriggerEnable[3] = 1;
    g_drives.ChannelShown[3] = -1;
    g_drives.TriggerLevel[3] = uint8_t(c.level);
    StepTriggerLevel(c.direction, c.step);
    EXPECT_EQ(c.expected, g_drives.TriggerLevel[3]);
}

// The level is stored in a byte, so the limit has to be applied before the result is stored: 3 - 5
// = -2 must become 1, while the same value wrapped to a byte would be 254. At the top, 249 + 5 =
// 254 is held at 251.
INSTANTIATE_TEST_SUITE_P(Cases, LevelSteps,
                         ::testing::Values(LevelCase{"UpToTheTop", 249, +1, 5, 251}, LevelCase{"Up", 100, +1, 5, 105},
                                           LevelCase{"DownToTheBottom", 3, -1, 5, 1},
                                           LevelCase{"DownToExactlyOne", 6, -1, 5, 1},
                                           LevelCase{"Down", 100, -1, 5, 95}),
                         [](const auto& info) { return std::string(info.param.name); });

// AutoLevelPending is cleared even though the channel is hidden and the level stays at 100, so the
// clearing must not depend on the checks that guard the level.
TEST_F(KeyOperations, AnyLevelStepEndsTheAutomaticLevelEvenWhenTheLevelCannotMove) {
    g_drives.TriggerChannel = 1;
    g_drives.TriggerEnable[1] = 1;
    g_drives.ChannelShown[1] = 0;  // hidden
    g_drives.TriggerLevel[1] = 100;
    g_drives.AutoLevelPending = 1;
    StepTriggerLevel(+1, 5);
    EXPECT_EQ(0, g_drives.AutoLevelPending);
    EXPECT_EQ(100, g_drives.TriggerLevel[1]);
    g_drives.ChannelShown[1] = -1;
    g_drives.TriggerEnable[1] = 0;  // trigger off
    StepTriggerLevel(+1, 5);
    EXPECT_EQ(100, g_drives.TriggerLevel[1]);
}

TEST_F(KeyOperations, ScrollingMovesShownChannelsOverStoredDataOnly) {
    g_drives.ChannelCount = 3;
    // With the amount 6, each scroll below moves by 6 + 4 = 10 samples.
    g_drives.DipNumber[0] = 1601;  // (1601 - 1) / 400 = 4 samples per step besides the amount
    for (int c = 0; c < 9; ++c) {
        g_drives.ChannelShown[c] = -1;
        g_drives.PointComData[c] = 1000;
        g_drives.FollowPos[c] = 990;
    }
    g_drives.ChannelShown[1] = 0;
    g_drives.RunFlags = -1;
    ScrollStored(true, 6);
    EXPECT_EQ(1000u, g_drives.PointComData[0]);  // live: nothing

    g_drives.RunFlags = 0;
    // The receive position moves by the full 10, and the follow position moves with it but may not
    // pass it. Channel 0 therefore goes to 1010 and 1000.
    ScrollStored(true, 6);
    EXPECT_EQ(1010u, g_drives.PointComData[0]);
    EXPECT_EQ(1000u, g_drives.FollowPos[0]);  // min(1010, 990 + 10)
    EXPECT_EQ(1000u, g_drives.PointComData[1]);  // hidden
    EXPECT_EQ(1000u, g_drives.PointComData[3]);  // beyond the channel count

    // Here the follow position alone would reach 1200 + 10 = 1210, so it is pulled back to the new
    // receive position 1010.
    g_drives.FollowPos[2] = 1200;  // ahead of the receive position: the smaller one wins
    g_drives.PointComData[2] = 1000;
    ScrollStored(true, 6);
    EXPECT_EQ(1010u, g_drives.FollowPos[2]);

    // Both positions are smaller than the step of 10. They are unsigned, so 5 - 10 becomes
    // 4294967291 and 3 - 10 becomes 4294967289, and neither is held at 0.
    g_drives.PointComData[0] = 5;
    g_drives.FollowPos[0] = 3;
    ScrollStored(false, 6);  // backward wraps modulo 2^32
    EXPECT_EQ(uint32_t(5 - 10), g_drives.PointComData[0]);
    EXPECT_EQ(uint32_t(3 - 10), g_drives.FollowPos[0]);
}

// The picture is 11 - 10 = 1 wide. The channel is shown and the run is paused, so the width is
// what keeps the position at 100.
TEST_F(KeyOperations, ScrollingNeedsAPictureWidth) {
    g_drives.RunFlags = 0;
    g_drives.ChannelCount = 1;
    g_drives.ChannelShown[0] = -1;
    g_drives.PointComData[0] = 100;
    g_drives.ScreenLeft = 10;
    g_drives.ScreenRight = 11;
    ScrollStored(true, 5);
    EXPECT_EQ(100u, g_drives.PointComData[0]);
}

}  // namespace
