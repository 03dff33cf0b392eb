// The picture's read-out texts and the elements that follow the drawing: the volts
// read-out with factor and custom conversion, legend and value lines, lane labels, the
// ring position under the pointer, the lines' hit boxes, the markers, the legend box and
// the diagnostic overlay.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/core/picture_fixture.h"
#include "core/device/model_setup.h"
#include "core/display/diagnostic_overlay.h"
#include "core/display/marker_elements.h"
#include "core/display/picture_readouts.h"
#include "core/display/trace_points.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"

using core_testing::PictureTest;
using core_testing::setText;
using namespace norvi;

namespace {

// Sets up one visible channel at 200 mV per division with neutral scaling, so each test changes
// only what it is about. Fifty picture pixels make one division vertically.
class ReadoutTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        g_drives.DisplayVoltageMultiple = 1;
        g_drives.ChannelCount = 4;
        g_drives.CurrentChannel = 0;
        g_drives.ChannelShown[0] = -1;
        // Makes the extents below indexes into voltsTable, not millivolts.
        g_display.voltsIndexed = 1;
        g_drives.HeightExtent[0] = 4;  // 200 mV per division
        g_drives.HeightExtent[1] = 6;  // 1000 mV per division
        for (int c = 0; c < 8; ++c) {
            g_settings.probeFactor[c] = 1;
            g_settings.customMultiple[c] = 1;
            g_settings.customDivisor[c] = 1;
        }
    }
};

TEST_F(ReadoutTest, TheVoltsReadoutShowsTheVoltsBetweenTheLinesAndTheirProductWithTheFactor) {
    g_drives.FactorIndex[0] = 1;  // x 2
    VoltsReadout r;
    ComputeVoltsReadout(r);  // lines at 450 and 50: 8 divisions of 200 mV
    ASSERT_TRUE(r.shown);
    EXPECT_STREQ("1.6 v", r.volts);
    EXPECT_STREQ(" x 2 ", r.factor);
    EXPECT_STREQ("= 3.2 v", r.product);
    EXPECT_STREQ("", r.custom);
    EXPECT_EQ(34, r.y);  // 16 above line 2
    EXPECT_EQ(200 - 130, r.voltsX);
    EXPECT_EQ(200, r.factorX);
    EXPECT_EQ(265, r.productX);
    // The boxes are moved together with the text, so the hit areas lie where the read-out is
    // drawn. Bit 0 of state marks an element as active.
    EXPECT_EQ(34, ScreenElementTable[kVoltsElement].y);
    EXPECT_EQ(34, ScreenElementTable[kFactorElement].y);
    EXPECT_EQ(1, ScreenElementTable[kVoltsElement].state & 1);
}

TEST_F(ReadoutTest, BothLinesAtOneHeightShowZeroVolts) {
    g_display.hCursorY[0] = g_display.hCursorY[1] = 200;
    VoltsReadout r;
    ComputeVoltsReadout(r);
    // Small values stay in volts here, unlike the panel's channel fields, which switch to
    // millivolts below 100.
    EXPECT_STREQ("0 v", r.volts);
    EXPECT_STREQ("= 0 v", r.product);
}

TEST_F(ReadoutTest, TheReadoutMultipliesByTheVoltsMultipleAndTheProbeAndCanGoNegative) {
    g_drives.DisplayVoltageMultiple = 10;
    g_settings.probeFactor[0] = 2;
    g_display.hCursorY[0] = 100;  // line 1 above line 2
    g_display.hCursorY[1] = 125;
    VoltsReadout r;
    ComputeVoltsReadout(r);
    EXPECT_STREQ("-2 v", r.volts);  // -25 x 200 / 50 = -100 mV, x 10 x 2
}

TEST_F(ReadoutTest, TheReadoutKeepsInsideThePictureAndStaysWhereItWasDropped) {
    VoltsReadout r;
    g_display.hCursorY[1] = 5;
    ComputeVoltsReadout(r);
    EXPECT_EQ(0, r.y);
    g_display.hCursorY[1] = 600;
    ComputeVoltsReadout(r);
    EXPECT_EQ(484, r.y);
    g_readout.readoutDetached = 1;
    ScreenElementTable[kVoltsElement].y = 300;
    ComputeVoltsReadout(r);
    EXPECT_EQ(300, r.y);
    EXPECT_EQ(300, ScreenElementTable[kFactorElement].y);
}

TEST_F(ReadoutTest, AHiddenCurrentChannelOrTheReadoutSwitchedOffDeactivatesItsBoxes) {
    VoltsReadout r;
    g_drives.ChannelShown[0] = 0;
    ComputeVoltsReadout(r);
    EXPECT_FALSE(r.shown);
    EXPECT_EQ(0, ScreenElementTable[kVoltsElement].state & 1);
    EXPECT_EQ(0, ScreenElementTable[kFactorElement].state & 1);
    g_drives.ChannelShown[0] = -1;
    // The channel is visible again here, so it is the flag value 2 alone that hides the read-out.
    g_display.cursorFlags = 2;
    ComputeVoltsReadout(r);
    EXPECT_FALSE(r.shown);
}

// The custom unit replaces the v in the volts and product texts, while their numbers stay
// unconverted. The conversion adds customAdd before it multiplies and divides, and works in
// thousandths: the result 200 is shown as 0.2.
TEST_F(ReadoutTest, ACustomChannelAddsItsUnitAndItsConversion) {
    setText(g_settings.customTitle[0], "Temp");
    setText(g_settings.customUnits[0], "C");
    g_settings.customAdd[0] = 400;
    g_settings.customSubtract[0] = 0;
    g_settings.customMultiple[0] = 1;
    g_settings.customDivisor[0] = 10;
    VoltsReadout r;
    ComputeVoltsReadout(r);
    EXPECT_STREQ("1.6 C", r.volts);
    EXPECT_STREQ("= 1.6 C", r.product);
    EXPECT_STREQ("Temp = 0.2 (C)", r.custom);  // (400 + 1600) x 1 / 10 = 200
    EXPECT_EQ(265 + 150, r.customX);
    // The title and unit are still set, but the digital flag wins and the custom text becomes
    // empty again.
    g_drives.DigitalChannel[0] = 1;  // a digital channel has no conversion
    ComputeVoltsReadout(r);
    EXPECT_STREQ("", r.custom);
}

// The permitted range is 1 up to and including maxMultiple, here 1000. A value outside it becomes
// 1, not the nearest limit: 1001 does not turn into 1000.
TEST_F(ReadoutTest, CustomScalingOutOfRangeIsResetToOneBeforeUse) {
    g_model.maxMultiple = 1000;
    g_settings.customMultiple[0] = 0;
    g_settings.customDivisor[0] = 1001;
    g_settings.customMultiple[1] = 0;  // not the current channel: left
    SanitiseCustomScaling();
    EXPECT_EQ(1u, g_settings.customMultiple[0]);
    EXPECT_EQ(1u, g_settings.customDivisor[0]);
    EXPECT_EQ(0u, g_settings.customMultiple[1]);
    g_settings.customMultiple[0] = 1000;
    SanitiseCustomScaling();
    EXPECT_EQ(1000u, g_settings.customMultiple[0]);
}

// Without a title and unit the line ends after the channel name.
TEST_F(ReadoutTest, LegendLinesConvertWithTheCurrentChannelsPair) {
    ReadoutText line;
    LegendLine(1, line);
    EXPECT_STREQ("CH2: ", line);
    setText(g_settings.customTitle[1], "Load");
    setText(g_settings.customUnits[1], "kg");
    g_settings.customMultiple[0] = 3;  // the current channel's pair
    g_settings.customDivisor[0] = 2;
    // The line's own channel gets a very different multiplier. If it were used, the text would not
    // read 1.5, so the test can tell the two pairs apart.
    g_settings.customMultiple[1] = 1000;
    LegendLine(1, line);
    EXPECT_STREQ("CH2: Load (1.5 kg/div) ", line);  // 1000 x 3 / 2 = 1500
}

// WindowEnd is the position after the last sample, so the newest one is at 4999. Its level is the
// code minus 2: code 26 gives 24 x 200 / 50 = 96 mV, and code 1 is used unreduced and gives 4 mV.
TEST_F(ReadoutTest, ValueLinesShowTheNewestSampleOfTheWindow) {
    clearRing(0);
    g_drives.WindowEnd[0] = 5000;
    const struct {
        uint8_t code;
        bool scaled;
        int factorIndex;
        const char* text;
    } cases[] = {{52, false, 0, "0.2v"},   // level 50: one division of 200 mV
                 {27, false, 0, "0.1v"},   // 100 mV: volts from here on
                 {26, false, 0, "96mV"},
                 {1, false, 0, "4mV"},     // a code below 2 counts as itself
                 {27, true, 0, "0.2v"},    // 25 levels per division
                 {27, false, 2, "0.3v"}};  // x factorTable[2] = 3
    for (const auto& c : cases) {
        g_drives.Ring[0][4999] = c.code;
        g_drives.LevelScaleMask = c.scaled ? 1 : 0;
        g_drives.FactorIndex[0] = c.factorIndex;
        ReadoutText line;
        ValueLine(0, line);
        EXPECT_STREQ(c.text, line) << int(c.code);
    }
    // The fixture does not restore the rings, so the test clears its own sample for those that
    // follow.
    clearRing(0);
}

TEST_F(ReadoutTest, LaneLabelsAndTheTestModeLine) {
    // Room for the port letter, one digit and the closing zero.
    char label[3];
    g_display.digitalPort[2] = 1;
    LaneLabel(2, 2, label);
    EXPECT_STREQ("B3", label);
    g_display.testModel = 7;
    g_display.testModelCount = 30;
    ReadoutText line;
    TestModeLine(line);
    EXPECT_STREQ("([Q]Close) working in test model [Z] [X] select model: 7 / 30", line);
}

// The distance from the right edge is scaled by the zoom in percent, then by window points per
// picture column. At zoom 20000 that is 400 x 200 x 2 = 160000 positions back, further than the
// window's end at 100000, so the unsigned difference is masked back into the ring.
TEST_F(ReadoutTest, ThePointerRingPositionCountsBackFromTheWindowEnd) {
    g_drives.WindowEnd[0] = 100000;
    g_trace.windowPoints = 1600;
    const struct {
        int32_t zoom;
        int pointerX;
        uint32_t position;
    } cases[] = {{100, 400, 100000 - 800},          // ((800 - 400) x 100 / 100) x 1600 / 800
                 {100, 900, 100000},                // right of the area: the window's end
                 {20000, 400, (100000u - 160000u) & kRingMask},
                 {200000, 400, (100000u - 1600000u) & kRingMask}};
    for (const auto& c : cases) {
        g_trace.windowZoom = c.zoom;
        g_display.pointerX = c.pointerX;
        EXPECT_EQ(c.position, PointerRingPosition(0)) << c.zoom << " " << c.pointerX;
    }
}

// A box starts 5 pixels before its line and is held to 0..795 across and 0..495 down: a line at 2
// gives 0, one at 1000 gives 795.
TEST_F(ReadoutTest, LineHitBoxesFollowTheLinesWithinThePicture) {
    const struct {
        int x, box;
    } vertical[] = {{2, 0}, {300, 295}, {798, 793}, {1000, 795}};
    for (const auto& c : vertical) {
        g_drives.TriggerX = c.x;
        // Both lines get the same place, so one expected value covers both elements.
        g_display.vCursor2X = c.x;
        UpdateLineHitBoxes();
        EXPECT_EQ(c.box, ScreenElementTable[34].x) << c.x;
        EXPECT_EQ(c.box, ScreenElementTable[35].x) << c.x;
    }
    const struct {
        int y, box;
    } horizontal[] = {{3, 0}, {250, 245}, {499, 494}, {520, 495}};
    for (const auto& c : horizontal) {
        g_display.hCursorY[0] = g_display.hCursorY[1] = c.y;
        UpdateLineHitBoxes();
        EXPECT_EQ(c.box, ScreenElementTable[36].y) << c.y;
        EXPECT_EQ(c.box, ScreenElementTable[37].y) << c.y;
    }
}

TEST_F(ReadoutTest, TheTriggerMarkerSitsAtTheTriggerLineAndLevel) {
    g_drives.TriggerChannel = 1;
    g_drives.TriggerX = 200;
    g_drives.TriggerLevel[1] = 151;
    // A refused marker must also lose its active bit, or it could still be picked up with the
    // pointer.
    EXPECT_FALSE(PlaceTriggerMarker(1));  // trigger off
    EXPECT_EQ(0, ScreenElementTable[50].state & 1);
    g_drives.TriggerEnable[1] = 1;
    EXPECT_TRUE(PlaceTriggerMarker(1));
    EXPECT_EQ(1, ScreenElementTable[50].state & 1);
    // Horizontally the marker starts 15 pixels left of the trigger line, 200 - 15.
    EXPECT_EQ(185, ScreenElementTable[50].x);
    // Two pixels per level, counted down from the top: 2 x (247 - 151) = 192. Inverting turns the
    // direction round, and the same level lands at 2 x 151 - 10 = 292.
    EXPECT_EQ(2 * (247 - 151), ScreenElementTable[50].y);
    g_display.invert[1] = 1;
    PlaceTriggerMarker(1);
    EXPECT_EQ(2 * 151 - 10, ScreenElementTable[50].y);
    EXPECT_FALSE(PlaceTriggerMarker(0));  // not the trigger channel
}

TEST_F(ReadoutTest, TheZeroMarkerFollowsTheOffsetUnlessRangesAreFixedOrTheChannelIsInverted) {
    g_drives.ChannelOffset[2] = 125;
    EXPECT_TRUE(PlaceZeroMarker(2));
    // Channel 2 uses element 41 + 2. Offset 125 puts it at 2 x (246 - 125) = 242.
    EXPECT_EQ(2 * (246 - 125), ScreenElementTable[43].y);
    EXPECT_EQ(0, ScreenElementTable[43].x);
    g_display.invert[2] = 1;
    EXPECT_FALSE(PlaceZeroMarker(2));
    EXPECT_EQ(0, ScreenElementTable[43].state & 1);
    g_display.invert[2] = 0;
    g_drives.FixedRange = 1;
    EXPECT_FALSE(PlaceZeroMarker(2));
    g_drives.FixedRange = 0;
    // Both obstacles are gone, so the marker must come back by itself; placing it sets the active
    // bit again.
    EXPECT_TRUE(PlaceZeroMarker(2));
    // Takes the zero marker and the trigger marker together, elements 43 and 51 for channel 2.
    DeactivateChannelMarkers(2);
    EXPECT_EQ(0, ScreenElementTable[43].state & 1);
    EXPECT_EQ(0, ScreenElementTable[51].state & 1);
}

TEST_F(ReadoutTest, TheLegendBoxIsPulledBackInsideThePicture) {
    ScreenElement& e = ScreenElementTable[kLegendElement];
    g_settings.legendShown = 1;
    e.x = 790;
    e.y = 495;
    KeepLegendInside();
    // The box measures 36 x 17 in the 800 x 500 picture, so its corner may go no further than 764
    // and 483.
    EXPECT_EQ(800 - 36, e.x);
    EXPECT_EQ(500 - 17, e.y);
    EXPECT_EQ(1, e.state & 1);
    e.x = -20;
    e.y = -3;
    // Hiding the legend clears only the active bit. The position is still corrected, so it is
    // valid when the legend is shown again.
    g_settings.legendShown = 0;
    KeepLegendInside();
    EXPECT_EQ(0, e.x);
    EXPECT_EQ(0, e.y);
    EXPECT_EQ(0, e.state & 1);
}

// Finds a text by its exact position. The answer for no item differs from an empty text, so a test
// can also check that a list has ended.
std::string overlayAt(const DiagnosticOverlay& o, int x, int y) {
    for (int i = 0; i < o.count; ++i)
        if (o.items[i].x == x && o.items[i].y == y) return o.items[i].text;
    return "(none)";
}

TEST_F(ReadoutTest, TheDiagnosticOverlayIsShownWithBothBitsAndListsTheRecord) {
    g_drives.DiagFlags = 1;
    EXPECT_FALSE(DiagnosticOverlayShown());
    g_drives.DiagFlags = 3;
    EXPECT_TRUE(DiagnosticOverlayShown());

    g_drives.DipNumber[0] = 1600;
    g_drives.TimeSizeAdj = 32;
    g_drives.TimeSizeOnLock = 30;
    g_drives.ChDisplayEnStatusFormMcu = 0xAB;
    g_settings.MinDataCyc = 25;
    g_model.cycleAdjust = -7;
    // Byte 1 holds the index of the last byte listed: 2 means bytes 0 to 2, in hexadecimal and 24
    // pixels apart. The position after them, 97, must be empty.
    const uint8_t info[16] = {0xFF, 2, 0x5A};
    std::memcpy(g_drives.DeviceInfo, info, sizeof info);
    // Byte 1 is again the last index, but this list starts at byte 1 and is decimal with 30 pixels
    // between entries: 3, 32 and 7 at 25, 55 and 85.
    const uint8_t request[10] = {0xFF, 3, 32, 7};
    std::memcpy(g_drives.RequestFrame, request, sizeof request);
    // The first value is the number of entries shown, itself included, so 3, 10 and 20 appear
    // while 30 and 40 do not.
    const int32_t replies[7] = {3, 10, 20, 30, 40};
    std::memcpy(g_drives.ReplyBytes, replies, sizeof replies);
    g_drives.GoodReplies = 12;
    g_drives.BadReplies = 1;
    g_drives.ComDataCount = 5;
    std::memset(g_drives.ComData, 0, sizeof g_drives.ComData);
    g_drives.ComData[1] = 0x7F;
    std::strcpy(g_drives.TraceText[3], "Send[1 2 3]");
    g_drives.LinkInfo.InputOverruns = 4;
    g_drives.LinkInfo.InputFramingErrors = 2;
    DiagnosticOverlay o;
    BuildDiagnosticOverlay(o);
    EXPECT_EQ("DipNumber: 1600", overlayAt(o, 25, 5));
    EXPECT_EQ("TimeSizeAdj/TimeSizeOnLock: 32/30", overlayAt(o, 25, 25));
    EXPECT_EQ("HeightExtent[0]:4", overlayAt(o, 25, 45));
    EXPECT_EQ("ChDisplayEnStatusFormMcu:AB", overlayAt(o, 25, 85));
    // The adjustment is shown in brackets with its sign, followed by the sum 25 - 7 = 18.
    EXPECT_EQ("MinDataCyc+(Adj):25+(-7)=18", overlayAt(o, 25, 105));
    // DeviceInfo bytes 0 .. its byte 1.
    EXPECT_EQ("FF ", overlayAt(o, 25, 125));
    EXPECT_EQ("02 ", overlayAt(o, 49, 125));
    EXPECT_EQ("5A ", overlayAt(o, 73, 125));
    EXPECT_EQ("(none)", overlayAt(o, 97, 125));
    // RequestFrame bytes 1 .. its byte 1.
    EXPECT_EQ("3 ", overlayAt(o, 25, 145));
    EXPECT_EQ("7 ", overlayAt(o, 85, 145));
    EXPECT_EQ("(none)", overlayAt(o, 115, 145));
    // ReplyBytes 0 .. n - 1, then the counters after them.
    EXPECT_EQ("3 ", overlayAt(o, 25, 165));
    EXPECT_EQ("20 ", overlayAt(o, 85, 165));
    // The counters move with the length of the reply list, 30 pixels an entry, so three entries
    // shift them by 90.
    EXPECT_EQ("( 12 ", overlayAt(o, 55 + 90, 165));
    EXPECT_EQ("/ 1 )", overlayAt(o, 175 + 90, 165));
    // The count of 5 appears only in the brackets; the bytes listed go on past it.
    EXPECT_EQ("ComData[5] 00 7F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ", overlayAt(o, 25, 185));
    EXPECT_EQ("3: Send[1 2 3]", overlayAt(o, 25, 305 + 60));
    EXPECT_EQ("0: ", overlayAt(o, 25, 305));
    EXPECT_EQ("Lost input: 4 overrun, 2 framing", overlayAt(o, 25, 465));
}

}  // namespace
