// The channel, trigger, measurement, run and volts commands: their effects, refusals and
// hints, and the volts step's snap table.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/core/core_fixture.h"
#include "core/commands/channel_commands.h"
#include "core/control/run_toggles.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/program_globals.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

// A null hintText means that no hint is set; it is turned into "" because a std::string must not
// be built from a null pointer.
std::string hint() { return g_display.hintText ? g_display.hintText : ""; }
std::string english(int entry) { return TextIn(kEnglish, entry); }

// Starts every test with four channels that are both shown and carrying data, so that a refusal
// can be traced to the one condition the test changes.
class ChannelCommands : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        g_drives.ChannelCount = 4;
        // One bit per channel: 0x0F says that channels 0 to 3 carry data.
        g_drives.ChDisplayEnStatusFormMcu = 0x0F;
        // Shown is stored as -1, all bits set, because ShowChannel inverts the whole value. The
        // entries from 4 up lie beyond the channel count and start hidden.
        for (int c = 0; c < 9; ++c) g_drives.ChannelShown[c] = c < 4 ? -1 : 0;
    }
};

// ---- Volts steps ------------------------------------------------------------------------

struct VoltsCase {
    const char* name;
    int32_t millivolts, direction, voltsSpec, expected;
};
// Lets gtest print the case name in a failure instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const VoltsCase& c) { return os << c.name; }

class VoltsSnap : public ChannelCommands, public ::testing::WithParamInterface<VoltsCase> {};

// StepVolts returns 1 even where the value cannot move, as in DownFrom2Stays: the result says that
// the channel takes volts steps, not that the number changed.
TEST_P(VoltsSnap, MovesOneEntryOfTheTable) {
    const VoltsCase c = GetParam();
    g_drives.VoltsSpec = c.voltsSpec;
    g_drives.HeightExtent[1] = c.millivolts;
    EXPECT_EQ(1, StepVolts(c.direction, 1));
    EXPECT_EQ(c.expected, g_drives.HeightExtent[1]);
}

// Up to 400 a step goes to the neighbouring table entry, and a value between entries drops to the
// one below, 33 to 25. Above 400 the step is a single unit, so 450 goes to 449. VoltsSpec caps the
// way up: from 50 with a limit of 60 the result is 60, and 1500 is pulled down to 1000 even by a
// step up.
INSTANTIATE_TEST_SUITE_P(
    Table, VoltsSnap,
    ::testing::Values(VoltsCase{"DownFrom25", 25, -1, 1000, 20}, VoltsCase{"DownFrom2Stays", 2, -1, 1000, 2},
                      VoltsCase{"DownFrom450ByOne", 450, -1, 1000, 449}, VoltsCase{"DownFrom401To400", 401, -1, 1000, 400},
                      VoltsCase{"DownFrom100", 100, -1, 1000, 80}, VoltsCase{"DownFrom0", 0, -1, 1000, 2},
                      VoltsCase{"DownBetweenEntries", 33, -1, 1000, 25}, VoltsCase{"UpFrom400ByOne", 400, +1, 1000, 401},
                      VoltsCase{"UpFrom2", 2, +1, 1000, 5}, VoltsCase{"UpFrom20", 20, +1, 1000, 25},
                      VoltsCase{"UpFrom200", 200, +1, 1000, 400}, VoltsCase{"UpStopsAtTheLimit", 100, +1, 100, 100},
                      VoltsCase{"UpToALimitBelowTheNextEntry", 50, +1, 60, 60},
                      VoltsCase{"UpAtTheLimit", 999, +1, 1000, 1000}, VoltsCase{"UpAboveTheLimitComesDown", 1500, +1, 1000, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelCommands, IndexedVoltsStepWithinTheTable) {
    g_display.voltsIndexed = 1;
    voltsTable.highestIndex = 5;
    struct Case { int32_t from, direction, to; };
    // With indexed volts the value is a table position. Steps stop at 1 below and at highestIndex
    // above, a 0 already there stays 0, and a position past the end, such as 9, goes to 5
    // whichever way the step points.
    for (const Case& c : {Case{3, +1, 4}, Case{5, +1, 5}, Case{2, -1, 1}, Case{1, -1, 1}, Case{0, -1, 0}, Case{9, -1, 5},
                          Case{9, +1, 5}}) {
        g_drives.HeightExtent[0] = c.from;
        EXPECT_EQ(1, StepVolts(c.direction, 0));
        EXPECT_EQ(c.to, g_drives.HeightExtent[0]) << c.from << " " << c.direction;
    }
}

TEST_F(ChannelCommands, VoltsRefusals) {
    g_drives.HeightExtent[0] = 100;
    g_drives.VoltsSpec = 1000;
    g_drives.FixedRange = 1;
    EXPECT_EQ(0, StepVolts(+1, 0));  // fixed ranges
    EXPECT_EQ(100, g_drives.HeightExtent[0]);
    g_drives.FixedRange = 0;
    // With four channels, index 4 is the first one refused. It is given a value so that an
    // unwanted step would be noticed.
    g_drives.HeightExtent[4] = 100;
    EXPECT_EQ(0, StepVolts(+1, 4));  // beyond the channel count
    EXPECT_EQ(100, g_drives.HeightExtent[4]);
    EXPECT_EQ(0, StepVolts(+1, 9));

    // The result is 0 here although the step took effect on DigitalBit: it only tells the caller
    // that no volts value was stepped.
    g_drives.DigitalChannel[2] = 1;  // a digital channel steps its bit, 0 to 6
    g_drives.DigitalBit[2] = 5;
    EXPECT_EQ(0, StepVolts(+1, 2));
    EXPECT_EQ(6, g_drives.DigitalBit[2]);
    StepVolts(+1, 2);
    EXPECT_EQ(6, g_drives.DigitalBit[2]);
    g_drives.DigitalBit[2] = 0;
    StepVolts(-1, 2);
    EXPECT_EQ(0, g_drives.DigitalBit[2]);
}

TEST_F(ChannelCommands, AVoltageButtonStepsTheCurrentChannelAndSelectsAnother) {
    g_drives.VoltsSpec = 1000;
    g_drives.HeightExtent[0] = g_drives.HeightExtent[1] = 100;
    g_drives.CurrentChannel = 0;
    // The first press on a channel that is not current only selects it, so neither its volts nor
    // the hint may change. The same call repeated then does the stepping.
    VoltageStep(1, +1);  // another channel: selected only
    EXPECT_EQ(1, g_drives.CurrentChannel);
    EXPECT_EQ(100, g_drives.HeightExtent[1]);
    EXPECT_EQ("", hint());
    VoltageStep(1, +1);  // now it steps
    EXPECT_EQ(200, g_drives.HeightExtent[1]);
    // The hint depends on the direction and on the kind of channel: 33 for up and 34 for down in
    // millivolts, 94 for an indexed step up, 90 for a digital channel's step down.
    EXPECT_EQ(english(33), hint());
    VoltageStep(1, -1);
    EXPECT_EQ(100, g_drives.HeightExtent[1]);
    EXPECT_EQ(english(34), hint());

    g_drives.ChannelShown[2] = 0;  // hidden and not current: neither selected nor stepped
    g_drives.HeightExtent[2] = 100;
    VoltageStep(2, +1);
    EXPECT_EQ(1, g_drives.CurrentChannel);
    EXPECT_EQ(100, g_drives.HeightExtent[2]);

    // Being shown matters only for selecting. Channel 1 is already current, so hiding it does not
    // stop the step from 100 to 200.
    g_drives.ChannelShown[1] = 0;  // the current channel is stepped even while hidden
    VoltageStep(1, +1);
    EXPECT_EQ(200, g_drives.HeightExtent[1]);
    EXPECT_EQ(1, g_drives.CurrentChannel);

    g_display.voltsIndexed = 1;
    g_drives.HeightExtent[1] = 3;
    VoltageStep(1, +1);
    EXPECT_EQ(english(94), hint());

    g_drives.DigitalChannel[1] = 1;
    g_drives.DigitalBit[1] = 2;
    VoltageStep(1, -1);
    EXPECT_EQ(1, g_drives.DigitalBit[1]);
    EXPECT_EQ(english(90), hint());
}

// ---- Show channel -------------------------------------------------------------------------

struct HideCase {
    const char* name;
    int shownMask;  // channels 0..3 shown before
    int current, hidden;
    int expectedCurrent;
};
std::ostream& operator<<(std::ostream& os, const HideCase& c) { return os << c.name; }

class HidingAChannel : public ChannelCommands, public ::testing::WithParamInterface<HideCase> {};

// ShowChannel is a toggle, and in each row the channel it gets is shown beforehand, so the call
// always hides it here.
TEST_P(HidingAChannel, MovesTheSelectionToTheNextShownOne) {
    const HideCase c = GetParam();
    // Bit n of the mask stands for channel n: 0b1001 shows channels 0 and 3. The shift binds
    // tighter than the &, so no inner brackets are needed.
    for (int ch = 0; ch < 4; ++ch) g_drives.ChannelShown[ch] = (c.shownMask >> ch & 1) ? -1 : 0;
    g_drives.CurrentChannel = c.current;
    ShowChannel(c.hidden);
    EXPECT_EQ(0, g_drives.ChannelShown[c.hidden] & 1);
    EXPECT_EQ(c.expectedCurrent, g_drives.CurrentChannel);
    EXPECT_EQ(english(68), hint());
}

// The search for a new current channel goes upward and wraps. With 0b1001, hiding 0 skips 1 and 2
// and lands on 3; with 0b0011, hiding 1 runs past 3 and comes back to 0. If nothing else is shown,
// the hidden channel stays current, and hiding a channel that is not current leaves the selection
// alone.
INSTANTIATE_TEST_SUITE_P(Table, HidingAChannel,
                         ::testing::Values(HideCase{"ToTheNext", 0xF, 1, 1, 2}, HideCase{"SkippingHiddenOnes", 0b1001, 0, 0, 3},
                                           HideCase{"WrappingPastTheLast", 0b0011, 1, 1, 0},
                                           HideCase{"TheOnlyShownStays", 0b0100, 2, 2, 2},
                                           HideCase{"AnotherThanTheCurrent", 0xF, 3, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelCommands, ShowingAChannelMakesItCurrent) {
    g_drives.ChannelShown[2] = 0;
    g_drives.CurrentChannel = 0;
    ShowChannel(2);
    EXPECT_EQ(-1, g_drives.ChannelShown[2]);  // every bit inverted
    EXPECT_EQ(2, g_drives.CurrentChannel);
    EXPECT_EQ(english(67), hint());
    g_drives.DigitalChannel[3] = 1;
    g_drives.ChannelShown[3] = 0;
    ShowChannel(3);
    EXPECT_EQ(english(93), hint());
    g_drives.ChannelShown[6] = 0;
    ShowChannel(6);  // beyond the channel count: not toggled
    EXPECT_EQ(0, g_drives.ChannelShown[6]);
}

// ---- Measurement ----------------------------------------------------------------------------

TEST_F(ChannelCommands, MeasurementModesSwitchTheReadoutOnAndAreRefusedOnDigitalChannels) {
    g_drives.CurrentChannel = 1;
    for (int k = 0; k < 4; ++k) {
        // Starts with the readout bit clear and another bit set. The result 3 shows that the
        // command adds bit 0 and keeps bit 1, rather than overwriting the flags.
        g_display.cursorFlags = 2;
        SelectMeasurementMode(k);
        EXPECT_EQ(k, g_display.measureMode);
        EXPECT_EQ(3, g_display.cursorFlags);
        EXPECT_EQ(english(52 + k), hint());
    }
    g_drives.DigitalChannel[1] = 1;
    SelectMeasurementMode(1);
    // The loop left mode 3 behind, so finding 3 after asking for mode 1 proves the refusal.
    EXPECT_EQ(3, g_display.measureMode);
    EXPECT_EQ(english(91), hint());
}

// ---- Trigger ----------------------------------------------------------------------------------

TEST_F(ChannelCommands, ChoosingATriggerChannelShowsItMakesItCurrentAndSwitchesItsTrigger) {
    // 31 is the last time base at which the trigger can still be switched on; from 32, which is
    // 100 ms per division, it is refused.
    g_drives.TimeSizeAdj = 31;
    g_drives.ChannelShown[2] = 0;
    g_drives.TriggerEnable[0] = 1;
    g_drives.CurrentChannel = 0;
    g_drives.AutoLevelPending = 0;
    SelectTriggerChannel(2);
    EXPECT_EQ(2, g_drives.TriggerChannel);
    EXPECT_EQ(-1, g_drives.ChannelShown[2]);
    EXPECT_EQ(2, g_drives.CurrentChannel);
    // Only bit 0 tells whether a trigger is on, so the check masks the rest.
    EXPECT_EQ(1, g_drives.TriggerEnable[2] & 1);
    EXPECT_EQ(0, g_drives.TriggerEnable[0]);  // one trigger channel at a time
    EXPECT_EQ(1, g_drives.AutoLevelPending);
    EXPECT_EQ(english(60), hint());
    // Choosing the channel that already holds the trigger acts as a switch. It remains the trigger
    // channel, and only its enable bit goes off.
    SelectTriggerChannel(2);  // again: off
    EXPECT_EQ(0, g_drives.TriggerEnable[2] & 1);
    EXPECT_EQ(english(61), hint());
}

struct TriggerRefusal {
    const char* name;
    int timebase;
    int32_t dataMask;
    int expectedHint;
};
std::ostream& operator<<(std::ostream& os, const TriggerRefusal& c) { return os << c.name; }

class TriggerRefusals : public ChannelCommands, public ::testing::WithParamInterface<TriggerRefusal> {};

// The refusal has to come before any of the effects of a normal choice. Channel 3 starts hidden,
// not current and with its trigger off, so each of those effects would be visible.
TEST_P(TriggerRefusals, LeaveAHintAndChangeNothing) {
    const TriggerRefusal c = GetParam();
    g_drives.TimeSizeAdj = uint8_t(c.timebase);
    g_drives.ChDisplayEnStatusFormMcu = c.dataMask;
    g_drives.TriggerChannel = 0;
    g_drives.CurrentChannel = 0;
    g_drives.ChannelShown[3] = 0;
    SelectTriggerChannel(3);
    EXPECT_EQ(english(c.expectedHint), hint());
    EXPECT_EQ(0, g_drives.TriggerChannel);
    EXPECT_EQ(0, g_drives.CurrentChannel);
    EXPECT_EQ(0, g_drives.ChannelShown[3]);
    EXPECT_EQ(0, g_drives.TriggerEnable[3]);
}

// Each row breaks one condition only: time bases 32 and 40 with data on all channels, then the
// permitted time base 31 with mask 0x07, which lacks bit 3 and so channel 3.
INSTANTIATE_TEST_SUITE_P(Table, TriggerRefusals,
                         ::testing::Values(TriggerRefusal{"At100msPerDivision", 32, 0x0F, 80},
                                           TriggerRefusal{"Slower", 40, 0x0F, 80},
                                           TriggerRefusal{"AChannelWithoutData", 31, 0x07, 88}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelCommands, TheTriggerSwitchOnlySwitchesOffFrom100msPerDivision) {
    g_drives.TriggerChannel = 1;
    g_drives.TriggerEnable[1] = 1;
    g_drives.TimeSizeAdj = 32;
    TriggerSwitch();
    EXPECT_EQ(0, g_drives.TriggerEnable[1] & 1);
    // Even the permitted switching off leaves the time base hint 80 here, not the usual 61.
    EXPECT_EQ(english(80), hint());
    TriggerSwitch();  // and never on
    EXPECT_EQ(0, g_drives.TriggerEnable[1] & 1);

    g_drives.TimeSizeAdj = 20;
    TriggerSwitch();
    EXPECT_EQ(1, g_drives.TriggerEnable[1] & 1);
    EXPECT_EQ(english(60), hint());
    TriggerSwitch();
    EXPECT_EQ(english(61), hint());
    // The trigger was off, so this switches it on, and the digital channel gets hint 92 in place
    // of 60.
    g_drives.DigitalChannel[1] = 1;
    TriggerSwitch();
    EXPECT_EQ(english(92), hint());
}

// The refusals differ in what happens to TriggerChannel. A hidden channel keeps the role, while
// one without data or beyond the channel count loses it to channel 0.
TEST_F(ChannelCommands, ToggleTriggerRefusesHiddenAbsentAndSilentChannels) {
    g_drives.TriggerChannel = 1;
    g_drives.ChannelShown[1] = 0;
    ToggleTrigger();  // hidden: stays off
    EXPECT_EQ(0, g_drives.TriggerEnable[1]);
    EXPECT_EQ(1, g_drives.TriggerChannel);

    g_drives.ChannelShown[1] = -1;
    g_drives.ChDisplayEnStatusFormMcu = 0x01;  // channel 1 carries no data
    ToggleTrigger();
    EXPECT_EQ(0, g_drives.TriggerEnable[1]);
    EXPECT_EQ(0, g_drives.TriggerChannel);

    g_drives.TriggerChannel = 6;  // beyond the channel count
    g_drives.ChannelShown[6] = -1;
    ToggleTrigger();
    EXPECT_EQ(0, g_drives.TriggerEnable[6]);
    EXPECT_EQ(0, g_drives.TriggerChannel);
}

TEST_F(ChannelCommands, TheEdgeFlipsOnlyWithTheTriggerOnAndShown) {
    g_drives.TriggerChannel = 2;
    // 255 has all bits set, and a flip inverts them all, giving 0. Both conditions are needed: the
    // last call has the trigger on but the channel hidden, and the edge stays 0.
    g_drives.TriggerEdge[2] = 255;
    ToggleEdge();  // trigger off
    EXPECT_EQ(255, g_drives.TriggerEdge[2]);
    g_drives.TriggerEnable[2] = 1;
    ToggleEdge();
    EXPECT_EQ(0, g_drives.TriggerEdge[2]);
    g_drives.ChannelShown[2] = 0;
    ToggleEdge();
    EXPECT_EQ(0, g_drives.TriggerEdge[2]);
}

// ---- Start and pause ---------------------------------------------------------------------------

TEST_F(ChannelCommands, StartAndPauseTwiceReturnsEveryWindowToWhereItStopped) {
    g_drives.RunFlags = -1;
    g_drives.TimeSizeAdj = 27;
    // Window end, receive position and follow position all differ, 5000, 6000 and 5500 plus an
    // offset for some, so the checks after the pause reveal which of them was copied. It must be
    // the window end.
    for (int c = 0; c < 9; ++c) {
        g_drives.WindowEnd[c] = 5000u + uint32_t(c);
        g_drives.PointComData[c] = 6000u + uint32_t(c);
        g_drives.FollowPos[c] = 5500;
    }
    ToggleRun();  // pause
    EXPECT_EQ(0, g_drives.RunFlags & 1);
    EXPECT_EQ(27, g_drives.TimeSizeOnLock);
    EXPECT_EQ(27, g_drives.TimebaseCopy);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(5000u + uint32_t(c), g_drives.FollowPos[c]);
        EXPECT_EQ(5000u + uint32_t(c), g_drives.PointComData[c]);
        EXPECT_EQ(5000u + uint32_t(c), g_drives.TriggerPos[c]);
        EXPECT_EQ(5000u + uint32_t(c), g_drives.StepPos[c]);
        EXPECT_EQ(5000u + uint32_t(c), g_drives.RingMark1[c]);  // the link library's mark
    }
    // Channel 4 keeps its 6000 + 4, since the pause handles only the channels within ChannelCount.
    EXPECT_EQ(6004u, g_drives.PointComData[4]);  // beyond the channel count

    // Overwrites three of the positions. The place of the pause is now left only in TriggerPos,
    // StepPos and RingMark1, and the start has to bring it back from what was kept.
    for (int c = 0; c < 4; ++c) {  // the view is scrolled meanwhile
        g_drives.WindowEnd[c] = 100;
        g_drives.FollowPos[c] = 100;
        g_drives.PointComData[c] = 100;
    }
    g_drives.TimeSizeAdj = 29;
    ToggleRun();  // start
    EXPECT_EQ(1, g_drives.RunFlags & 1);
    // The time base is not restored with the positions: the one chosen during the pause, 29, is
    // locked in, and the 27 from before is dropped.
    EXPECT_EQ(29, g_drives.TimeSizeOnLock);
    for (int c = 0; c < 4; ++c)
        for (uint32_t* field : {g_drives.WindowEnd, g_drives.FollowPos, g_drives.PointComData, g_drives.TriggerPos,
                                g_drives.StepPos})
            EXPECT_EQ(5000u + uint32_t(c), field[c]) << c;
}

}  // namespace
