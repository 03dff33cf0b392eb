// The read-outs outside the picture on the main frame's 100 ms timer: the regulator
// panel's fields, the period pane and the "Freq" field, each written on the first tick
// and again only when its text changes.
#include <gtest/gtest.h>

#include <QLabel>

#include <array>
#include <string>

#include "app/gui/gui_fixture.h"
#include "core/display/panel_readouts.h"
#include "core/display/panel_values.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/spectrum_periods.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/regulator_panel.h"

namespace {

using gui_testing::GuiTest;
using gui_testing::loop;
using namespace norvi;

// Calls RefreshReadouts directly on its own strings, without a frame, except in the last test,
// which goes through the frame's timer.
class PanelReadouts : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // These globals outlive a test, so they are cleared here and again in TearDown; a text
        // left as already shown would spoil the first-tick checks.
        g_panelShown = {};
        g_spectrumPeriods = {};
        // With two channels, members 1 and 2 carry a voltage and members 3 to 8 stay empty.
        g_drives.ChannelCount = 2;
        g_drives.DisplayVoltageMultiple = 1;
    }
    void TearDown() override {
        g_panelShown = {};
        g_spectrumPeriods = {};
        GuiTest::TearDown();
    }
    // The strings live as long as the test, so a second call meets the texts of the first.
    ReadoutChanges refresh() { return RefreshReadouts(members, periodPane, hint); }

    std::array<std::string, 12> members;
    std::string periodPane;
    const char* hint = nullptr;
};

TEST_F(PanelReadouts, TheFirstTickWritesEveryTextAndTheNextOnlyWhatChanged) {
    ReadoutChanges changes = refresh();
    EXPECT_TRUE(changes.panel);
    EXPECT_TRUE(changes.periodPane);
    const std::array<std::string, 12> first = {"100 mS", "0.1v", "0.1v", "", "", "", "", "",
                                               "", "CH1 Trig off", "(A-B)Off", "----"};
    EXPECT_EQ(first, members);
    // A division is 50 pixels wide, so 700 pixels are 14 divisions of 100 mS.
    EXPECT_EQ("1.4S  ", periodPane);  // 700 pixels at 100 mS per division

    changes = refresh();
    EXPECT_FALSE(changes.panel);
    EXPECT_FALSE(changes.periodPane);

    // The extent is indexed from 0 but member 0 is the time base, so index 1 shows up in
    // members[2]; 1500 reads as 1.5v.
    g_drives.HeightExtent[1] = 1500;
    g_display.vCursor2X = 75;  // 25 pixels right of line 1
    changes = refresh();
    EXPECT_TRUE(changes.panel);
    EXPECT_EQ("1.5v", members[2]);
    EXPECT_TRUE(changes.periodPane);
    // 25 pixels are half a division, 50 mS; that is 20 Hz, and times 60 gives 1200 RPM.
    EXPECT_EQ("50mS/20Hz/1200RPM", periodPane);
}

TEST_F(PanelReadouts, TheFrequencyFieldFollowsTheSpectrumMarker) {
    // Uses up the first-tick writes, so the flags below report the marker's change alone.
    refresh();
    g_spectrumPeriods.markerPeriodPx = 50;
    const ReadoutChanges changes = refresh();
    EXPECT_TRUE(changes.panel);
    EXPECT_FALSE(changes.periodPane);
    // 50 pixels are one division of 100 mS, hence 10 Hz.
    EXPECT_EQ("100mS/10Hz", members[kFrequencyMember]);  // no RPM in the panel
}

TEST_F(PanelReadouts, TheFramesTimerPutsTheTextsIntoThePanelAndThePane) {
    CMainFrame frame;
    ASSERT_TRUE(frame.PreCreateWindow());
    ASSERT_TRUE(frame.OnCreate());
    g_drives.TimeSizeAdj = 24;
    loop().advance(100);
    CRegulatorPanel* panel = frame.regulatorPanel();
    EXPECT_EQ("1 mS", panel->field(1022)->text());
    EXPECT_EQ("0.1v", panel->field(1025)->text());
    EXPECT_EQ("", panel->field(1027)->text());  // channel 3 of 2
    EXPECT_EQ("CH1 Trig off", panel->field(1033)->text());
    EXPECT_EQ("(A-B)Off", panel->field(1034)->text());
    EXPECT_EQ("----", panel->field(1035)->text());
    // 14 divisions of 1 mS give 71.428... Hz, cut to 71.42 and not rounded; the RPM is 60 times
    // the cut value, 4285.2.
    EXPECT_EQ("14mS/71.42Hz/4285.2RPM", frame.statusPane(kPeriodPane)->text());
}

}  // namespace
