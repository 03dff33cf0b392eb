// The panel's rows: channel fields (millivolts, volts, digital names, empty beyond the
// channel count), the differential field, the trigger field, the time base field and the
// period and frequency rows with their change memory.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "app/core/picture_fixture.h"
#include "core/display/panel_values.h"
#include "core/display/period_text.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

using core_testing::PictureTest;
using namespace norvi;

namespace {

// Runs rows through the two steps of the panel: ComputePanelValue decides whether a row needs
// writing and fills a PanelValue, then FormatPanelText turns that into text in members. The change
// memory is reset by PictureTest, so each test starts with nothing shown yet.
class PanelTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        g_drives.ChannelCount = 4;
        // Multiple and probe factors of 1 leave the millivolts as they are until a test sets its
        // own.
        g_drives.DisplayVoltageMultiple = 1;
        for (int c = 0; c < 8; ++c) g_settings.probeFactor[c] = 1;
    }
    // The text of a row 10..20 as the panel shows it.
    std::string text(int row) {
        PanelValue v;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(1, ComputePanelValue(row, v)) << row;
        FormatPanelText(row, v, members);
        // Rows are not stored in their own order: channel rows 10 to 17 use members 1 to 8, the
        // time base row 18 uses 0, the differential row 19 uses 10 and the trigger row 20 uses 9.
        const int member = row == 18 ? 0 : row == 19 ? 10 : row == 20 ? 9 : row - 9;
        return members[size_t(member)];
    }

    // Kept between calls of text(), so a test can put an old text in and see it replaced.
    PanelMembers members;
};

struct ChannelCase {
    int voltsIndexed;
    int32_t extent;
    int32_t multiple, probe;
    const char* text;
};
// gtest prints a parameter through this operator, so a failing case names its extent and probe
// factor.
std::ostream& operator<<(std::ostream& os, const ChannelCase& c) { return os << c.extent << " x " << c.probe; }

class ChannelFields : public PanelTest, public ::testing::WithParamInterface<ChannelCase> {};

// The millivolts are the extent, or voltsTable[extent] when indexed, times the multiple and the
// probe factor. Extent 2 with multiple 10 gives 40 x 10 = 400, shown as 0.4v. The limit applies to
// the result: 99 stays in millivolts and 100 becomes 0.1v.
TEST_P(ChannelFields, ShowMillivoltsBelow100ElseVolts) {
    const ChannelCase& c = GetParam();
    g_display.voltsIndexed = c.voltsIndexed;
    g_drives.HeightExtent[1] = c.extent;
    g_drives.DisplayVoltageMultiple = c.multiple;
    g_settings.probeFactor[1] = c.probe;
    EXPECT_EQ(c.text, text(11));
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelFields,
                         ::testing::Values(ChannelCase{0, 20, 1, 1, "20mV"}, ChannelCase{0, 99, 1, 1, "99mV"},
                                           ChannelCase{0, 100, 1, 1, "0.1v"}, ChannelCase{0, 1000, 1, 1, "1v"},
                                           ChannelCase{0, 1500, 1, 1, "1.5v"},
                                           ChannelCase{1, 4, 1, 1, "0.2v"},    // voltsTable[4] = 200
                                           ChannelCase{1, 2, 1, 1, "40mV"},    // voltsTable[2] = 40
                                           ChannelCase{1, 2, 10, 1, "0.4v"},   // x DisplayVoltageMultiple
                                           ChannelCase{0, 50, 1, 10, "0.5v"},  // x probe factor
                                           ChannelCase{0, 50, 1, 0, "50mV"},   // a factor below 1 counts as 1
                                           ChannelCase{0, 50, 1, -3, "50mV"}));

// The letter counts from A at port 0 and the bit is shown one higher than stored: port 1 with bit
// 2 reads B3, port 9 with bit 6 reads J7.
TEST_F(PanelTest, ADigitalChannelShowsItsPortLetterAndBitNumber) {
    g_drives.DigitalChannel[2] = 1;
    g_drives.DigitalBit[2] = 2;
    g_display.digitalPort[2] = 1;
    EXPECT_EQ("B3", text(12));
    PanelValue v;
    ComputePanelValue(12, v);
    // The value still holds the bit counted from zero; the one is added when the text is made.
    EXPECT_EQ(2, v.value);
    EXPECT_EQ(1, v.aux1);
    EXPECT_EQ(1, v.port);
    g_display.digitalPort[2] = 9;
    g_drives.DigitalBit[2] = 6;
    EXPECT_EQ("J7", text(12));
}

// With four channels, rows 14 to 17 have none behind them. They still ask for a refresh, so a text
// left from a device with more channels is overwritten by an empty one.
TEST_F(PanelTest, AChannelBeyondTheChannelCountHasAnEmptyField) {
    members[5] = "old";
    EXPECT_EQ("", text(14));
    PanelValue v;
    ComputePanelValue(17, v);
    EXPECT_EQ(0, v.value);
}

TEST_F(PanelTest, TheDifferentialFieldNamesBThenAOnlyWhileBothAcquire) {
    g_drives.DiffOn = 1;
    g_drives.DiffChannelA = 0;
    g_drives.DiffChannelB = 1;
    // Only channel A's bit is set here, and one acquiring channel is not enough for a difference.
    g_drives.ChDisplayEnStatusFormMcu = 0x1;
    EXPECT_EQ("(A-B)Off", text(19));
    g_drives.ChDisplayEnStatusFormMcu = 0x3;
    EXPECT_EQ("CH2-CH1", text(19));
    // 10 & 7 = 2 names CH3, so the acquiring mask needs bits 0 and 2, which is 0x5.
    g_drives.DiffChannelA = 10;  // low 3 bits: 2
    g_drives.DiffChannelB = 0;
    g_drives.ChDisplayEnStatusFormMcu = 0x5;
    EXPECT_EQ("CH1-CH3", text(19));
    // Being non-zero is not enough to switch the field on: 2 reads as off.
    g_drives.DiffOn = 2;
    EXPECT_EQ("(A-B)Off", text(19));
}

struct TriggerCase {
    int level, offset;
    bool scaled, enabled, shown, rising;
    const char* text;
};
std::ostream& operator<<(std::ostream& os, const TriggerCase& c) { return os << c.text; }

class TriggerFields : public PanelTest, public ::testing::WithParamInterface<TriggerCase> {};

// Without the alternate scale a level counts from 1, with 50 levels per division: level 40 gives
// 39 x 200 / 50 = 156 mV. With it, the offset is taken off too and a division has 25 levels: level
// 50 gives (50 - 1 - 125) x 200 / 25 = -608 mV.
TEST_P(TriggerFields, ShowLevelAndEdge) {
    const TriggerCase& c = GetParam();
    g_display.voltsIndexed = 1;
    g_drives.HeightExtent[1] = 4;  // 200 mV per division
    g_drives.TriggerChannel = 1;
    g_drives.TriggerLevel[1] = uint8_t(c.level);
    g_drives.ChannelOffset[1] = c.offset;
    // One bit per channel; 2 is the bit of channel 1.
    g_drives.LevelScaleMask = c.scaled ? 2 : 0;
    g_drives.TriggerEnable[1] = c.enabled ? 1 : 0;
    g_drives.ChannelShown[1] = c.shown ? -1 : 0;
    // Any non-zero edge value tested means rising: 255 here, 1 in the digital test.
    g_drives.TriggerEdge[1] = c.rising ? 255 : 0;
    EXPECT_EQ(c.text, text(20));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriggerFields,
    ::testing::Values(TriggerCase{151, 125, false, true, true, true, "CH2 0.6v Up"},  // 150 x 200 / 50
                      TriggerCase{151, 125, false, true, true, false, "CH2 0.6v Down"},
                      TriggerCase{40, 125, false, true, true, true, "CH2 0.156v Up"},
                      TriggerCase{10, 125, false, true, true, true, "CH2 36mV Up"},
                      TriggerCase{10, 125, false, true, true, false, "CH2 36mV Down"},
                      // Alternate scale: from the offset, 25 levels per division; below
                      // the offset a negative millivolt value, however large.
                      TriggerCase{50, 125, true, true, true, true, "CH2 -608mV Up"},
                      TriggerCase{50, 125, true, true, true, false, "CH2 -608mV Down"},
                      TriggerCase{151, 100, true, true, true, true, "CH2 0.4v Up"},
                      TriggerCase{151, 125, false, false, true, true, "CH2 Trig off"},
                      TriggerCase{151, 125, false, true, false, true, "CH2 Trig off"}));

// A digital trigger has no voltage, so the row shows the channel's port name with the step 0--1 or
// 1--0. When off it keeps that name, where an analogue channel shows "Trig off".
TEST_F(PanelTest, ADigitalTriggerChannelShowsItsBitAndEdge) {
    g_drives.TriggerChannel = 0;
    g_drives.DigitalChannel[0] = 1;
    g_drives.DigitalBit[0] = 3;
    g_display.digitalPort[0] = 0;
    g_drives.ChannelShown[0] = -1;
    g_drives.TriggerEnable[0] = 1;
    g_drives.TriggerEdge[0] = 1;
    EXPECT_EQ("A4 0--1", text(20));
    g_drives.TriggerEdge[0] = 0;
    EXPECT_EQ("A4 1--0", text(20));
    g_drives.TriggerEnable[0] = 0;
    EXPECT_EQ("A4 off", text(20));
}

TEST_F(PanelTest, TheTimeBaseFieldIsRefreshedOnlyWhenTheShownIndexChanges) {
    PanelValue v;
    g_drives.TimeSizeAdj = 24;
    g_drives.TimeSizeOnLock = 40;
    ASSERT_EQ(1, ComputePanelValue(18, v));
    EXPECT_EQ(24, v.value);
    FormatPanelText(18, v, members);
    EXPECT_EQ("1 mS", members[0]);
    // The first call remembered index 24, so asking again without a change returns 0 and the row
    // is not rewritten.
    EXPECT_EQ(0, ComputePanelValue(18, v));
    g_drives.RunFlags = 0;  // stored data: the viewing time base
    // TimeSizeAdj has not changed. Clearing RunFlags makes TimeSizeOnLock the shown index, and the
    // move from 24 to 40 asks for the refresh.
    ASSERT_EQ(1, ComputePanelValue(18, v));
    EXPECT_EQ(40, v.value);
    FormatPanelText(18, v, members);
    EXPECT_EQ("16 S", members[0]);
}

TEST_F(PanelTest, UnusedRowsNeverAskForARefresh) {
    PanelValue v;
    // The list takes in -1 and 32 too, so row numbers outside the panel's range must be answered
    // with 0 as well.
    for (int row : {0, 5, 9, 21, 25, 29, 32, -1}) EXPECT_EQ(0, ComputePanelValue(row, v)) << row;
}

TEST_F(PanelTest, ThePeriodRowFollowsTheVerticalLinesAndShowsDashesForEqualLines) {
    PanelValue v;
    g_drives.TimeSizeAdj = 32;
    g_drives.TriggerX = 300;
    g_display.vCursor2X = 300;
    // A distance of 0 is still written the first time, because nothing has been shown yet.
    ASSERT_EQ(1, ComputePanelValue(30, v));
    FormatPeriod(v.value, v.aux1, 1);
    EXPECT_STREQ("----", periodText);
    EXPECT_EQ(0, ComputePanelValue(30, v));
    g_display.vCursor2X = 250;  // left of line 1: the same text as 50 pixels to the right
    ASSERT_EQ(1, ComputePanelValue(30, v));
    EXPECT_EQ(-50, v.aux1);
    FormatPeriod(v.value, v.aux1, 1);
    // At index 32 a pixel is 2 mS, so 50 pixels are 100 mS, which is 10 Hz or 600 turns a minute.
    // The last argument 1 adds the RPM part; the frequency row passes 0 and goes without it.
    EXPECT_STREQ("100mS/10Hz/600RPM", periodText);
    g_spectrumPeriods.spectrumPeriodPx = 25;  // the spectrum's period replaces the lines
    ASSERT_EQ(1, ComputePanelValue(30, v));
    EXPECT_EQ(25, v.aux1);
    g_drives.TimeSizeAdj = 24;
    // The distance is still 25 pixels. A new time base alone changes the text, so the row has to
    // remember both.
    ASSERT_EQ(1, ComputePanelValue(30, v));
    EXPECT_EQ(24, v.value);
}

TEST_F(PanelTest, TheFrequencyRowFollowsTheSpectrumMarkersPeriod) {
    PanelValue v;
    g_drives.TimeSizeAdj = 24;
    // The marker period is 0 like the cleared state, yet the first call must return 1, or the row
    // would stay blank until a marker moved.
    ASSERT_EQ(1, ComputePanelValue(31, v));  // first tick: always written
    EXPECT_EQ(0, v.aux1);
    EXPECT_EQ(0, ComputePanelValue(31, v));
    g_spectrumPeriods.markerPeriodPx = 37;
    ASSERT_EQ(1, ComputePanelValue(31, v));
    FormatPeriod(v.value, v.aux1, 0);
    // 37 pixels of 20 uS at index 24 make 740 uS, and 1 / 740 uS is about 1.35 kHz.
    EXPECT_STREQ("740uS/1.35kHz", periodText);
}

}  // namespace
