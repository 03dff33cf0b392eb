// The key-down handler: which key does what, the trigger-level keys' step, the stored-data
// scroll keys, and the service keys of the diagnostic overlay and the test mode.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/core/core_fixture.h"
#include "core/commands/key_command.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/program_globals.h"
#include "core/state/tick_state.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

// What a key can change, read back after the key.
struct Observed {
    // All fields are int, whatever the type of the global behind them, so that one
    // pointer-to-member type in with() can pick any of them.
    int cursorFlags, timebase, triggerX, line2X, lineY0, lineY1, offset, level, receive, diag;
    // The defaulted comparison covers every field, so a key that changes something besides its own
    // target fails its case.
    bool operator==(const Observed&) const = default;
};
// Printed by the test library when a comparison fails, so that the differing field can be read by
// name.
std::ostream& operator<<(std::ostream& os, const Observed& o) {
    return os << "flags " << o.cursorFlags << " timebase " << o.timebase << " x1 " << o.triggerX << " x2 " << o.line2X
              << " y " << o.lineY0 << "/" << o.lineY1 << " offset " << o.offset << " level " << o.level
              << " receive " << o.receive << " diag " << o.diag;
}

// The state every key case starts from: live or paused, lines mid-screen, channel 1 the
// current and triggering channel, keyStep 1 (10 with Ctrl).
void startState(bool live, bool ctrl) {
    T_ssDrives_& r = g_drives;
    // Live is -1 here, with every bit set, and paused is 0. The keys for stored data and the time
    // base branch on this.
    r.RunFlags = live ? -1 : 0;
    // Both time bases start equal at 20. Which of the two a key moved shows only because they are
    // stored separately: TimeSizeAdj while live, TimeSizeOnLock while paused.
    r.TimeSizeAdj = 20;
    r.TimeSizeOnLock = 20;
    r.ScreenLeft = 0;
    r.ScreenRight = 800;
    r.TriggerX = 300;
    r.ChannelCount = 2;
    r.CurrentChannel = 1;
    r.TriggerChannel = 1;
    r.ChannelShown[0] = r.ChannelShown[1] = -1;
    r.TriggerEnable[1] = 1;
    r.ChannelOffset[1] = 100;
    r.TriggerLevel[1] = 100;
    r.HeightExtent[1] = 100;
    r.VoltsSpec = 4000;  // levelStep (4000 / 100) / 8 = 5
    r.DipNumber[0] = 1;  // a scroll moves by the amount only
    r.PointComData[0] = 1000;
    r.FollowPos[0] = 1000;
    r.DiagFlags = 0;
    // With no flag set, the arrow keys move the first line of either direction: TriggerX across
    // and hCursorY[0] up and down.
    g_display.cursorFlags = 0;
    g_display.vCursor2X = 700;
    g_display.hCursorY[0] = 400;
    g_display.hCursorY[1] = 100;
    g_keys.ctrl = ctrl;
    // No tick runs between the setup and the key, so the step that belongs to the Ctrl state has
    // to be set by hand together with g_keys.ctrl.
    g_tick.keyStep = ctrl ? 10 : 1;  // as the tick leaves it
    g_tick.scrollStep = 1;
}

// The values must stand in the order of the fields of Observed, since they are matched by position
// and all are int. TimeSizeOnLock is not among them, so the paused End key has a case of its own
// further down.
Observed observe() {
    const T_ssDrives_& r = g_drives;
    return {g_display.cursorFlags,    r.TimeSizeAdj,           r.TriggerX,          g_display.vCursor2X,
            g_display.hCursorY[0],    g_display.hCursorY[1],   r.ChannelOffset[1],  r.TriggerLevel[1],
            int(r.PointComData[0]),   r.DiagFlags};
}

// The name becomes part of the test's name, so it may hold only letters and digits and must be
// unique within the table.
struct KeyCase {
    const char* name;
    int key;
    bool live, ctrl;
    Observed expected;
};
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

using KeyCommands = CoreTest;

class Keys : public CoreTest, public ::testing::WithParamInterface<KeyCase> {};

// Each case rebuilds its start state, presses one key and compares the complete result, so the
// cases do not depend on their order.
TEST_P(Keys, DoTheirCommand) {
    const KeyCase c = GetParam();
    startState(c.live, c.ctrl);
    KeyCommand(c.key);
    EXPECT_EQ(c.expected, observe());
}

// The start state observed: flags 0, timebase 20, x1 300, x2 700, y 400/100, offset 100,
// level 100, receive 1000, diag 0.
constexpr Observed kStart{0, 20, 300, 700, 400, 100, 100, 100, 1000, 0};
// The start state is taken by value, so kStart itself stays unchanged, and the copy differs from
// it in one field. For example, with(kStart, &Observed::level, 105) expects level 105 and
// everything else as before.
constexpr Observed with(Observed o, int Observed::*field, int value) {
    o.*field = value;
    return o;
}

// Each expected value is kStart, changed in at most one field. The keys that use keyStep go by 10
// with Ctrl, such as x1 from 300 to 310. The level keys take LevelStep instead, so minus with Ctrl
// still goes from 100 to 95 and not to 90. Comma and period act only while paused, where comma
// moves the receive position up and period moves it down.
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(
        KeyCase{"PageUpSwitchesTheHorizontalLine", 0x21, true, false, with(kStart, &Observed::cursorFlags, 1)},
        KeyCase{"PageDownSwitchesTheVerticalLine", 0x22, true, false, with(kStart, &Observed::cursorFlags, 2)},
        KeyCase{"EndShortens", 0x23, true, false, with(kStart, &Observed::timebase, 19)},
        KeyCase{"SShortens", 0x53, true, false, with(kStart, &Observed::timebase, 19)},
        KeyCase{"HomeLengthens", 0x24, true, false, with(kStart, &Observed::timebase, 21)},
        KeyCase{"ALengthens", 0x41, true, false, with(kStart, &Observed::timebase, 21)},
        KeyCase{"LeftMovesLine1", 0x25, true, false, with(kStart, &Observed::triggerX, 299)},
        KeyCase{"RightMovesLine1", 0x27, true, false, with(kStart, &Observed::triggerX, 301)},
        KeyCase{"CtrlRightMovesByTen", 0x27, true, true, with(kStart, &Observed::triggerX, 310)},
        KeyCase{"UpMovesHorizontalLine1", 0x26, true, false, with(kStart, &Observed::lineY0, 399)},
        KeyCase{"CtrlDownMovesByTen", 0x28, true, true, with(kStart, &Observed::lineY0, 410)},
        KeyCase{"F1RaisesTheOffset", 0x70, true, false, with(kStart, &Observed::offset, 101)},
        KeyCase{"CtrlF2LowersByTen", 0x71, true, true, with(kStart, &Observed::offset, 90)},
        KeyCase{"EqualsRaisesTheLevelByLevelStep", 0xBB, true, false, with(kStart, &Observed::level, 105)},
        KeyCase{"MinusLowersTheLevelByLevelStep", 0xBD, true, true, with(kStart, &Observed::level, 95)},
        KeyCase{"CommaWhileLiveDoesNothing", 0xBC, true, false, kStart},
        KeyCase{"PeriodWhileLiveDoesNothing", 0xBE, true, false, kStart},
        KeyCase{"CommaScrollsForwardWhilePaused", 0xBC, false, false, with(kStart, &Observed::receive, 1001)},
        KeyCase{"CtrlPeriodScrollsBackByTen", 0xBE, false, true, with(kStart, &Observed::receive, 990)},
        KeyCase{"PausedEndKeepsTheAcquisitionTimebase", 0x23, false, false, kStart},
        KeyCase{"F9SwitchesDiagnosticMode", 0x78, true, false, with(kStart, &Observed::diag, 1)},
        KeyCase{"PWithoutDiagnosticModeDoesNothing", 0x50, true, false, kStart},
        KeyCase{"AnotherKeyDoesNothing", 0x42, true, false, kStart},
        KeyCase{"CtrlWithAnotherKeyDoesNothing", 0x4B, true, true, kStart}),
    [](const auto& info) { return std::string(info.param.name); });

// While paused, End shortens the viewing time base from 20 to 19 and must leave the acquisition's
// at 20, the counterpart of the unchanged result in the table above.
TEST_F(KeyCommands, PausedEndStepsTheViewingTimebase) {
    startState(false, false);
    KeyCommand(0x23);
    EXPECT_EQ(19, g_drives.TimeSizeOnLock);
    EXPECT_EQ(20, g_drives.TimeSizeAdj);
}

// heightExtent has two meanings: with voltsIndexed 0 it is the millivolt value itself, with 1 it
// is an index into the volts table.
struct LevelStepCase {
    const char* name;
    int voltsIndexed;
    int heightExtent;
    int voltsSpec;
    int expected;
};
std::ostream& operator<<(std::ostream& os, const LevelStepCase& c) { return os << c.name; }

class TriggerLevelKeySteps : public CoreTest, public ::testing::WithParamInterface<LevelStepCase> {};

// Channel 2 is made current and only its heightExtent is set, so a step taken from another
// channel's value would not match.
TEST_P(TriggerLevelKeySteps, FollowTheCurrentChannelsVolts) {
    const LevelStepCase c = GetParam();
    g_drives.CurrentChannel = 2;
    g_display.voltsIndexed = c.voltsIndexed;
    g_drives.HeightExtent[2] = c.heightExtent;
    g_drives.VoltsSpec = c.voltsSpec;
    EXPECT_EQ(c.expected, LevelStep());
}

// The step is VoltsSpec divided by the channel's millivolts and then by 8, in whole numbers. Two
// limits apply: a divisor of 0 is taken as 1, which avoids a division by zero, and a result of 0
// becomes 1, so the key still moves the level.
INSTANTIATE_TEST_SUITE_P(
    Table, TriggerLevelKeySteps,
    ::testing::Values(LevelStepCase{"Millivolts", 0, 100, 4000, 5},      // (4000 / 100) / 8
                      LevelStepCase{"Truncated", 0, 30, 1000, 4},        // (1000 / 30 = 33) / 8
                      LevelStepCase{"AtLeastOne", 0, 100, 100, 1},       // (100 / 100) / 8 = 0
                      LevelStepCase{"ZeroVoltsCountAsOne", 0, 0, 80, 10},  // (80 / 1) / 8
                      LevelStepCase{"IndexedVoltsTakeTheTable", 1, 3, 8000, 10},  // table[3] = 100 mV
                      LevelStepCase{"IndexedAtLeastOne", 1, 3, 16, 1}),            // (16 / 100) / 8 = 0
    [](const auto& info) { return std::string(info.param.name); });

// The zero check applies to the value after the table lookup as well: index 3 is a valid, nonzero
// index, but its entry is 0. The step is then (16 / 1) / 8 = 2.
TEST_F(KeyCommands, AVoltsTableEntryOfZeroCountsAsOne) {
    voltsTable.values[3] = 0;  // (16 / 1) / 8
    g_display.voltsIndexed = 1;
    g_drives.CurrentChannel = 0;
    g_drives.HeightExtent[0] = 3;
    g_drives.VoltsSpec = 16;
    EXPECT_EQ(2, LevelStep());
}

using ServiceKeys = CoreTest;

// DiagFlags holds the mode in bit 0 and the overlay page in bit 1, so the values run 0, 1, 3, 1,
// 3, 1, 0. P has an effect only once bit 0 is set.
TEST_F(ServiceKeys, POnlyInDiagnosticModeAndWithHShowsTheOverlay) {
    g_drives.DiagFlags = 0;
    g_keys.h = true;
    KeyCommand(vk::kP);
    EXPECT_EQ(0, g_drives.DiagFlags);  // diagnostic mode off: nothing
    KeyCommand(vk::kF9);
    EXPECT_EQ(1, g_drives.DiagFlags);
    KeyCommand(vk::kP);
    EXPECT_EQ(3, g_drives.DiagFlags);  // H held: the overlay page toggles on
    KeyCommand(vk::kP);
    EXPECT_EQ(1, g_drives.DiagFlags);  // ... and off
    // Sets the page again, so that P without H has something to clear.
    KeyCommand(vk::kP);
    g_keys.h = false;
    KeyCommand(vk::kP);
    EXPECT_EQ(1, g_drives.DiagFlags);  // without H: the page goes
    KeyCommand(vk::kF9);
    EXPECT_EQ(0, g_drives.DiagFlags);
}

// The count is the highest model number for the mode, not the number of models.
struct TestModeCase {
    const char* device;
    int mode, count;
};
std::ostream& operator<<(std::ostream& os, const TestModeCase& c) { return os << c.device; }

class TestModeKeys : public CoreTest, public ::testing::WithParamInterface<TestModeCase> {};

// The mode starts at 0 and the count at 48, so a device without a test mode must show exactly
// these values again.
TEST_P(TestModeKeys, QWithHTakesTheModelsTestMode) {
    const TestModeCase c = GetParam();
    deviceName = c.device;
    g_display.testMode = 0;
    g_display.testModel = 0;
    g_display.testModelCount = 48;
    g_keys.h = true;
    KeyCommand(vk::kQ);
    EXPECT_EQ(c.mode, g_display.testMode);
    EXPECT_EQ(c.count, g_display.testModelCount);
}

// The comparison takes the first 8 characters: "Zelk-53C H" matches by "Zelk-53C" whatever
// follows, while "Zelk-52   " has a space where "Zelk-52A" has its letter and does not match. An
// empty name matches nothing either.
INSTANTIATE_TEST_SUITE_P(Devices, TestModeKeys,
                         ::testing::Values(TestModeCase{"Zelk-52A  ", 1, 48}, TestModeCase{"Zelk-43B  ", 2, 30},
                                           TestModeCase{"Zelk-81S  ", 3, 86}, TestModeCase{"Zelk-53C H", 4, 48},
                                           TestModeCase{"Zelk-21B  ", 0, 48},  // no test mode: unchanged
                                           TestModeCase{"Zelk-52   ", 0, 48},  // 8 characters compared
                                           TestModeCase{"", 0, 48}));

// The model numbers form a closed circle from 0 to the count, both included. Z goes down from 0 to
// 30, and X at 30 would give 31 and so returns to 0.
TEST_F(ServiceKeys, TheTestModelRunsOverZeroToTheCountBothWays) {
    deviceName = "Zelk-43B  ";
    g_keys.h = true;
    KeyCommand(vk::kQ);
    ASSERT_EQ(2, g_display.testMode);
    KeyCommand(vk::kZ);
    EXPECT_EQ(30, g_display.testModel);  // from 0 to the count
    KeyCommand(vk::kX);
    EXPECT_EQ(0, g_display.testModel);  // above the count to 0
    KeyCommand(vk::kX);
    KeyCommand(vk::kX);
    EXPECT_EQ(2, g_display.testModel);
    // Q resets the model only when the mode changes. Here mode 2 is taken again, so model 2
    // survives.
    KeyCommand(vk::kQ);  // the same mode again keeps the model
    EXPECT_EQ(2, g_display.testModel);

    deviceName = "Zelk-81S  ";
    KeyCommand(vk::kQ);  // another mode starts at model 0
    EXPECT_EQ(3, g_display.testMode);
    EXPECT_EQ(0, g_display.testModel);
    // Moves the model to 1, so that the reset by Q without H can be seen.
    KeyCommand(vk::kX);
    g_keys.h = false;
    KeyCommand(vk::kQ);  // without H: off
    EXPECT_EQ(0, g_display.testMode);
    EXPECT_EQ(0, g_display.testModel);
    KeyCommand(vk::kX);  // X and Z do nothing outside the test mode
    KeyCommand(vk::kZ);
    EXPECT_EQ(0, g_display.testModel);
}

// With H held, a name that matches no model leaves mode and model alone. This differs from Q
// without H, which switches the test mode off and sets the model to 0. Both start at 1 here, so a
// reset would show.
TEST_F(ServiceKeys, QWithHOnAnUnknownDeviceKeepsTheTestModeAsItWas) {
    deviceName = "Zelk-52A  ";
    g_keys.h = true;
    KeyCommand(vk::kQ);
    KeyCommand(vk::kX);
    deviceName = "Other-1   ";
    KeyCommand(vk::kQ);
    EXPECT_EQ(1, g_display.testMode);
    EXPECT_EQ(1, g_display.testModel);
}

}  // namespace
