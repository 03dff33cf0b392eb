// The menu, toolbar and accelerator commands through the command table: every update
// rule as a table of (state) -> (enabled, ticked), the handlers' effects and hints, and
// the toolbar's tips in each language.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "app/core/core_fixture.h"
#include "core/commands/command_table.h"
#include "core/commands/toolbar_tips.h"
#include "core/control/window_state.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_exit.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"
#include "core/state/tick_state.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

std::string hint() { return g_display.hintText ? g_display.hintText : ""; }
std::string english(int entry) { return TextIn(kEnglish, entry); }

constexpr int kOff = 0;                                      // disabled
constexpr int kOn = kCommandEnabled;                         // enabled, not ticked
constexpr int kTicked = kCommandEnabled | kCommandTicked;    // enabled and ticked

// ---- Update rules -------------------------------------------------------------------------

struct RuleCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores only.
    const char* name;
    uint32_t id;
    // Runs inside the test body, after SetUp, because the table itself is built before any fixture
    // exists; a setting made here therefore overrides the four-channel start state.
    std::function<void()> state;
    int expected;
};
std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

class UpdateRules : public CoreTest, public ::testing::WithParamInterface<RuleCase> {
protected:
    // The mask 0x0F sets bits 0 to 3, so CH1 to CH4 carry data. An index of 4 or more is absent,
    // which the rows ending in Absent rely on.
    void SetUp() override {
        CoreTest::SetUp();
        g_drives.ChannelCount = 4;  // a four-channel device: CH5 .. CH8 are absent
        g_drives.ChDisplayEnStatusFormMcu = 0x0F;
    }
};

TEST_P(UpdateRules, GiveTheStateWord) {
    const RuleCase& c = GetParam();
    c.state();
    EXPECT_EQ(c.expected, commandState(c.id));
}

void nothing() {}

// Show items are numbered 32782 + n for channel n, so 32783 is index 1 and 32786 is index 4,
// absent with four channels; 32838 + n triggers on channel n. ChannelShown and TriggerEnable are
// read by bit 0, so 2 is off and 3 is on, but rememberSettings counts as on for 5. A measureMode
// of 5 ticks the peak item, as 5 & 3 = 1. In the differential rows B = 5 blocks the tick because
// bit 5 of 0x0F is clear, while B = 9, past the eight channels, does not.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateRules,
    ::testing::Values(
        // remember settings: ticked while non-zero
        RuleCase{"RememberOff", 32875, [] { g_settings.rememberSettings = 0; }, kOn},
        RuleCase{"RememberOn", 32875, [] { g_settings.rememberSettings = 5; }, kTicked},
        // fit the window (toolbar): only while the window is normal
        RuleCase{"FitNormal", 32810, [] { g_windowState.windowState = 3; }, kOn},
        RuleCase{"FitMaximised", 32810, [] { g_windowState.windowState = 2; }, kOff},
        RuleCase{"FitMinimised", 32810, [] { g_windowState.windowState = 1; }, kOff},
        RuleCase{"FitMenuItemHasNoRule", 32847, [] { g_windowState.windowState = 2; }, kOn},
        // show channel n: enabled below the channel count, ticked while shown
        RuleCase{"ShowShown", 32783, [] { g_drives.ChannelShown[1] = -1; }, kTicked},
        RuleCase{"ShowHidden", 32783, [] { g_drives.ChannelShown[1] = 0; }, kOn},
        RuleCase{"ShowShownBit0Only", 32783, [] { g_drives.ChannelShown[1] = 2; }, kOn},
        RuleCase{"ShowAbsent", 32786, [] { g_drives.ChannelShown[4] = -1; }, kOff},
        // differential: ticked while on and both channels carry data
        RuleCase{"DiffOff", 32774, [] { g_drives.DiffOn = 0; }, kOn},
        RuleCase{"DiffOn", 32774, [] { g_drives.DiffOn = 1; g_drives.DiffChannelA = 0; g_drives.DiffChannelB = 9; }, kTicked},
        RuleCase{"DiffOnWithoutDataOfB", 32774, [] { g_drives.DiffOn = 1; g_drives.DiffChannelB = 5; }, kOn},
        RuleCase{"DiffOnWithoutDataOfA", 32774,
                 [] { g_drives.DiffOn = 3; g_drives.DiffChannelA = 1; g_drives.ChDisplayEnStatusFormMcu = 0x01; }, kOn},
        // the CH(A) list shows DiffChannelB, the CH(B) list DiffChannelA; not on digital or absent channels
        RuleCase{"ChAListTicksB", 32792, [] { g_drives.DiffChannelB = 2; g_drives.DiffChannelA = 0; }, kTicked},
        RuleCase{"ChAListNotA", 32790, [] { g_drives.DiffChannelB = 2; g_drives.DiffChannelA = 0; }, kOn},
        RuleCase{"ChBListTicksA", 32798, [] { g_drives.DiffChannelA = 0; g_drives.DiffChannelB = 2; }, kTicked},
        RuleCase{"ChBListDigital", 32799, [] { g_drives.DigitalChannel[1] = 1; }, kOff},
        RuleCase{"ChAListAbsent", 32795, [] { g_drives.DiffChannelB = 5; }, kOff},
        // line width: ticked on the width in use; a width of 0 counts as 1
        RuleCase{"Width2", 32861, [] { g_settings.lineWidth = 2; }, kTicked},
        RuleCase{"Width2Not3", 32862, [] { g_settings.lineWidth = 2; }, kOn},
        RuleCase{"Width0TicksThe1PixelItem", 32860, [] { g_settings.lineWidth = 0; }, kTicked},
        // reverse: analogue channels in use, ticked while inverted
        RuleCase{"ReverseInverted", 32851, [] { g_display.invert[1] = -1; }, kTicked},
        RuleCase{"ReverseNot", 32851, [] { g_display.invert[1] = 0; }, kOn},
        RuleCase{"ReverseDigital", 32851, [] { g_drives.DigitalChannel[1] = 1; }, kOff},
        RuleCase{"ReverseAbsent", 32856, nothing, kOff},
        // measurement: ticked on the mode in use (low 2 bits)
        RuleCase{"MeasurePeak", 32778, [] { g_display.measureMode = 1; }, kTicked},
        RuleCase{"MeasureLowBits", 32778, [] { g_display.measureMode = 5; }, kTicked},
        RuleCase{"MeasureOther", 32777, [] { g_display.measureMode = 1; }, kOn},
        // trigger on channel n: ticked while its trigger is on, it is shown and it triggers
        RuleCase{"TriggerOnChannel", 32840,
                 [] { g_drives.TriggerChannel = 2; g_drives.TriggerEnable[2] = 1; g_drives.ChannelShown[2] = -1; }, kTicked},
        RuleCase{"TriggerOnAnotherChannel", 32839,
                 [] { g_drives.TriggerChannel = 2; g_drives.TriggerEnable[1] = 1; g_drives.ChannelShown[1] = -1; }, kOn},
        RuleCase{"TriggerChannelHidden", 32840,
                 [] { g_drives.TriggerChannel = 2; g_drives.TriggerEnable[2] = 1; g_drives.ChannelShown[2] = 0; }, kOn},
        RuleCase{"TriggerChannelAbsent", 32844, nothing, kOff},
        // trigger switch and direction, on the trigger channel
        RuleCase{"SwitchOn", 32808, [] { g_drives.TriggerChannel = 1; g_drives.TriggerEnable[1] = 3; g_drives.ChannelShown[1] = -1; }, kTicked},
        RuleCase{"SwitchOff", 32808, [] { g_drives.TriggerChannel = 1; g_drives.TriggerEnable[1] = 2; g_drives.ChannelShown[1] = -1; }, kOn},
        RuleCase{"SwitchHidden", 32808, [] { g_drives.TriggerChannel = 1; g_drives.TriggerEnable[1] = 1; g_drives.ChannelShown[1] = 0; }, kOn},
        RuleCase{"DirectionFalling", 32807, [] { g_drives.TriggerChannel = 3; g_drives.TriggerEdge[3] = 0; }, kTicked},
        RuleCase{"DirectionRising", 32807, [] { g_drives.TriggerChannel = 3; g_drives.TriggerEdge[3] = 255; }, kOn},
        // start and pause: ticked while paused
        RuleCase{"Live", 32809, [] { g_drives.RunFlags = -1; }, kOn},
        RuleCase{"Paused", 32809, [] { g_drives.RunFlags = -2; }, kTicked},
        // voltage buttons: channels in use, ticked while shown
        RuleCase{"VoltsDownCh1Shown", 32818, [] { g_drives.ChannelShown[0] = -1; }, kTicked},
        RuleCase{"VoltsUpCh2Hidden", 32820, [] { g_drives.ChannelShown[1] = 0; }, kOn},
        RuleCase{"VoltsUpCh5Absent", 32826, [] { g_drives.ChannelShown[4] = -1; }, kOff},
        RuleCase{"VoltsDownCh8Absent", 32831, nothing, kOff},
        // the sampling-mode button: enabled while real-time sampling was announced last
        RuleCase{"RealTime", 32848, [] { g_tick.samplingModeShown = 1; }, kOn},
        RuleCase{"NotRealTime", 32848, [] { g_tick.samplingModeShown = 0; }, kOff},
        // commands without a rule: enabled, never ticked
        RuleCase{"TimeDomain", 32814, nothing, kOn}, RuleCase{"Background", 32773, nothing, kOn},
        RuleCase{"ClearAll", 32859, nothing, kOn}, RuleCase{"Exit", 57665, nothing, kOn},
        RuleCase{"FullScreen", 32811, nothing, kOn}),
    [](const auto& info) { return std::string(info.param.name); });

using MenuCommands = CoreTest;

TEST_F(MenuCommands, TheLanguageItemsTickTheLanguageInUse) {
    // The local hides the helper english() for the rest of this test, so texts cannot be looked up
    // by that name here.
    const Command* english = findCommand(32775);
    ASSERT_NE(nullptr, english);
    // The ticks of the language items come from tickRule, which gives 0 or 1; the switch command
    // 32833 stands for no fixed language and has none.
    ASSERT_NE(nullptr, english->tickRule);
    g_settings.language = kChinese;
    EXPECT_EQ(0, english->tickRule(32775));
    EXPECT_EQ(1, findCommand(32776)->tickRule(32776));
    EXPECT_EQ(0, findCommand(32836)->tickRule(32836));
    EXPECT_EQ(nullptr, findCommand(32833)->tickRule);
}

// Asking for the state has a side effect here: the rule of the 1-pixel item stores 1 in place of
// 0. The item for width 3 is asked first, to show that its rule leaves the 0 alone.
TEST_F(MenuCommands, TheLineWidthRuleTurnsAWidthOfZeroIntoOne) {
    g_settings.lineWidth = 0;
    commandState(32862);  // another item's rule leaves it
    EXPECT_EQ(0, g_settings.lineWidth);
    commandState(32860);
    EXPECT_EQ(1, g_settings.lineWidth);
}

// ---- Handlers ---------------------------------------------------------------------------------

TEST_F(MenuCommands, TheBestScreenSizeIsRefusedWhileMaximised) {
    // The menu item and the toolbar button behave alike. The refusal is made by the handler:
    // runCommand gets as far as hint 95 even for 32810, whose rule reports it disabled while
    // maximised.
    for (uint32_t id : {32847u, 32810u}) {
        g_display.windowRequest = 0;
        g_windowState.windowState = 2;
        runCommand(id);
        EXPECT_EQ(0, g_display.windowRequest);
        EXPECT_EQ(english(95), hint());
        g_windowState.windowState = 3;
        runCommand(id);
        EXPECT_EQ(1, g_display.windowRequest);
        EXPECT_EQ(english(38), hint());
    }
}

TEST_F(MenuCommands, FullScreenIsAskedForUnlessMaximised) {
    g_display.windowRequest = 0;
    g_windowState.windowState = 2;
    // Unlike the best-size commands, a refused full screen says nothing, so the hint is emptied
    // first to tell silence from an old text.
    g_display.hintText = nullptr;
    runCommand(32811);
    EXPECT_EQ(0, g_display.windowRequest);
    EXPECT_EQ("", hint());
    g_windowState.windowState = 3;
    runCommand(32811);
    EXPECT_EQ(2, g_display.windowRequest);
    EXPECT_EQ(english(39), hint());
}

TEST_F(MenuCommands, DisplaySettings) {
    g_settings.background = 0;
    runCommand(32773);
    EXPECT_EQ(1, g_settings.background);
    EXPECT_EQ(english(40), hint());
    runCommand(32773);
    EXPECT_EQ(0, g_settings.background);

    runCommand(32862);
    EXPECT_EQ(3, g_settings.lineWidth);

    // The invert flag switches between 0 and -1, not 0 and 1; the channel is 32852 - 32850 = 2.
    g_display.invert[2] = 0;
    runCommand(32852);
    EXPECT_EQ(-1, g_display.invert[2]);
    runCommand(32852);
    EXPECT_EQ(0, g_display.invert[2]);

    // The 7 counts as on, so the first call turns it off; the second stores 1, not the earlier 7.
    g_settings.rememberSettings = 7;
    runCommand(32875);
    EXPECT_EQ(0, g_settings.rememberSettings);
    runCommand(32875);
    EXPECT_EQ(1, g_settings.rememberSettings);
}

TEST_F(MenuCommands, TheDifferenceListsSetTheOtherChannel) {
    g_drives.ChannelCount = 4;
    g_drives.DiffOn = 0;
    runCommand(32774);
    EXPECT_EQ(1, g_drives.DiffOn);
    EXPECT_EQ(english(29), hint());
    // The lists are crossed: a choice in the CH(A) list lands in DiffChannelB and one in the CH(B)
    // list in DiffChannelA. The channel indexes are 32793 - 32790 = 3 and 32800 - 32798 = 2.
    runCommand(32793);  // CH(A) list, CH4
    EXPECT_EQ(3, g_drives.DiffChannelB);
    runCommand(32800);  // CH(B) list, CH3
    EXPECT_EQ(2, g_drives.DiffChannelA);
    runCommand(32795);  // CH(A) list, CH6: absent
    EXPECT_EQ(3, g_drives.DiffChannelB);
}

TEST_F(MenuCommands, StartAndPauseLeaveTheirHints) {
    g_drives.ChannelCount = 1;
    g_drives.RunFlags = -1;
    // A marker for the selected frame: pausing must keep the 12, and starting again resets it to
    // 0.
    g_recordedFrames.captureTarget = 12;
    runCommand(32809);
    EXPECT_EQ(0, g_drives.RunFlags & 1);
    EXPECT_EQ(english(65), hint());
    EXPECT_EQ(12, g_recordedFrames.captureTarget);  // the recorded frame stays selected
    runCommand(32809);
    EXPECT_EQ(1, g_drives.RunFlags & 1);
    EXPECT_EQ(english(64), hint());
    EXPECT_EQ(0, g_recordedFrames.captureTarget);
}

TEST_F(MenuCommands, TheTimeDomainButtons) {
    g_drives.RunFlags = -1;
    g_drives.TimeSizeAdj = 20;
    runCommand(32814);
    EXPECT_EQ(19, g_drives.TimeSizeAdj);
    EXPECT_EQ(english(30), hint());
    runCommand(32815);
    runCommand(32815);
    EXPECT_EQ(21, g_drives.TimeSizeAdj);
    EXPECT_EQ(english(31), hint());
}

TEST_F(MenuCommands, TheVoltageButtonsNameTheirChannelAndDirection) {
    g_drives.ChannelCount = 8;
    g_drives.VoltsSpec = 1000;
    // The channel index is (id - 32817) / 2, but the order within a pair is not uniform: for CH1
    // the odd id raises and the even one lowers, while from CH2 on the odd id lowers and the even
    // one raises. A handler that took the direction from the parity alone would have CH1 the wrong
    // way round.
    struct Button { uint32_t id; int channel; int32_t after; };
    // Every channel current and at 100 mV: down gives 80, up 200.
    const Button buttons[] = {{32818, 0, 80}, {32817, 0, 200}, {32819, 1, 80}, {32820, 1, 200}, {32821, 2, 80},
                              {32822, 2, 200}, {32823, 3, 80}, {32824, 3, 200}, {32825, 4, 80}, {32826, 4, 200},
                              {32827, 5, 80}, {32828, 5, 200}, {32829, 6, 80}, {32830, 6, 200}, {32831, 7, 80},
                              {32832, 7, 200}};
    for (const Button& b : buttons) {
        g_drives.CurrentChannel = b.channel;
        // Put back to 100 for each button, so that each result is one step from the same value and
        // not from the last button's.
        g_drives.HeightExtent[b.channel] = 100;
        runCommand(b.id);
        EXPECT_EQ(b.after, g_drives.HeightExtent[b.channel]) << b.id;
    }
}

TEST_F(MenuCommands, TheChannelMenusReachTheirChannel) {
    g_drives.ChannelCount = 8;
    g_drives.ChDisplayEnStatusFormMcu = 0xFF;
    g_drives.TimeSizeAdj = 20;
    g_drives.ChannelShown[6] = 0;
    // The index is the id minus its base: 32788 - 32782 = 6 here and 32845 - 32838 = 7 below.
    // Showing a channel also makes it the current one.
    runCommand(32788);  // View: CH7
    EXPECT_EQ(-1, g_drives.ChannelShown[6]);
    EXPECT_EQ(6, g_drives.CurrentChannel);
    runCommand(32845);  // Trigger: CH8
    EXPECT_EQ(7, g_drives.TriggerChannel);
    EXPECT_EQ(1, g_drives.TriggerEnable[7] & 1);
    // The direction and switch commands name no channel; they act on the trigger channel, which is
    // 7 because of the command before, so the order of these calls matters.
    runCommand(32807);  // direction: 255 -> 0, falling
    EXPECT_EQ(0, g_drives.TriggerEdge[7]);
    EXPECT_EQ(english(63), hint());
    runCommand(32807);
    EXPECT_EQ(english(62), hint());
    runCommand(32808);  // the switch: off
    EXPECT_EQ(0, g_drives.TriggerEnable[7] & 1);
    g_drives.CurrentChannel = 6;
    // The mode is 32780 - 32777 = 3, the highest value the two low bits can hold.
    runCommand(32780);  // bottom
    EXPECT_EQ(3, g_display.measureMode);
}

TEST_F(MenuCommands, ClearAllDataZeroesTheRings) {
    g_drives.Ring[2][77] = 9;
    runCommand(32859);
    EXPECT_EQ(0, g_drives.Ring[2][77]);
    EXPECT_EQ(english(111), hint());
}

TEST_F(MenuCommands, ExitEndsTheProgramThroughTheWayOutInstalled) {
    struct Recorder final : ProgramExit {
        int exits = 0;
        void exitProgram() override { ++exits; }
    } recorder;
    // With no way out installed the command must do nothing, so the one exit counted at the end
    // comes from the second call.
    runCommand(57665);  // none installed: nothing happens
    setProgramExit(&recorder);
    runCommand(57665);
    // The recorder is a local object, so its pointer has to be withdrawn before the test returns,
    // or the program would be left with a dangling one.
    setProgramExit(nullptr);
    EXPECT_EQ(1, recorder.exits);
}

TEST_F(MenuCommands, TheLanguageCommands) {
    // Choosing a language directly gives entry 77 in the new language, so the change takes effect
    // before the hint is looked up; the switch command below does it the other way round.
    runCommand(32776);
    EXPECT_EQ(kChinese, g_settings.language);
    EXPECT_EQ(TextIn(kChinese, 77), hint());
    runCommand(32833);  // switch: Chinese -> custom, the hint in the language before
    EXPECT_EQ(kCustomLanguage, g_settings.language);
    EXPECT_EQ(TextIn(kChinese, 50), hint());
    runCommand(32775);
    EXPECT_EQ(kEnglish, g_settings.language);
    runCommand(32836);
    EXPECT_EQ(kCustomLanguage, g_settings.language);
    EXPECT_EQ(TextIn(kCustomLanguage, 77), hint());
}

// The accelerators of the main window, each on the row of its one command.
TEST_F(MenuCommands, TheAcceleratorsOfTheTable) {
    struct Accelerator { uint32_t id; const char* keys; };
    const Accelerator accelerators[] = {{57604, "Ctrl+A"}, {32773, "Ctrl+B"}, {32807, "Ctrl+D"}, {32835, "Ctrl+J"},
                                        {57601, "Ctrl+O"}, {32771, "Ctrl+P"}, {32810, "Ctrl+R"}, {57603, "Ctrl+S"},
                                        {32808, "Ctrl+T"}, {32809, "Return; Enter"}, {32811, "Space"}};
    int withShortcut = 0;
    // Each row with a shortcut adds 1, so a shortcut added to the command table without a line in
    // the list above makes the counts differ.
    for (const Command& c : commandTable()) withShortcut += c.shortcut != nullptr;
    EXPECT_EQ(int(std::size(accelerators)), withShortcut);
    for (const Accelerator& a : accelerators) {
        const Command* c = findCommand(a.id);
        ASSERT_NE(nullptr, c) << a.id;
        ASSERT_NE(nullptr, c->shortcut) << a.id;
        EXPECT_STREQ(a.keys, c->shortcut);
        // A table row can cover a range of ids; an accelerator has to stand on a row whose firstId
        // and lastId are the same, or its keys would not tell which command is meant.
        EXPECT_EQ(a.id, c->firstId);  // one command per accelerator
        EXPECT_EQ(a.id, c->lastId);
    }
}

// ---- Toolbar tips -------------------------------------------------------------------------------

TEST_F(MenuCommands, TheToolbarTipsAreTextsOfTheLanguageInUse) {
    EXPECT_EQ(english(30), ToolbarTip(32814));
    // The channel prefix is put in front of the text for the direction: entry 34 for lowering,
    // which 32818 does on CH1, and entry 33 for raising, which 32832 does on CH8.
    EXPECT_EQ("CH1 " + english(34), ToolbarTip(32818));
    EXPECT_EQ("CH8 " + english(33), ToolbarTip(32832));
    EXPECT_EQ("Save", ToolbarTip(57603));  // the menu caption without "&" and "\tCtrl+S"
    EXPECT_EQ("Open...", ToolbarTip(57601));
    EXPECT_EQ(english(111), ToolbarTip(32859));
    EXPECT_EQ("", ToolbarTip(32846));  // no text entry: the layout's tip stays
    g_settings.language = kChinese;
    // The tips are converted to UTF-8 before comparing, as the Chinese literals below are UTF-8
    // text; the CH2 prefix stays as it is in this language too.
    EXPECT_EQ(textToUtf8(TextIn(kChinese, 35)), textToUtf8(ToolbarTip(32809).c_str()));
    EXPECT_EQ("保存", textToUtf8(ToolbarTip(57603).c_str()));
    EXPECT_EQ("CH2 电压增大", textToUtf8(ToolbarTip(32820).c_str()));
}

}  // namespace
