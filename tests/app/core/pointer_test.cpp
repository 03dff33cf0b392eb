// The mouse over the picture, on the Qt-free logic: the mapping of view points, the hit
// test in id order with its thirds, each element's press action, what a move drags
// (markers, lines, value box, legend, read-out box, stored data with the drag handle),
// the hover, the release, the right button's ring mark and the pointer's shape.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "app/core/picture_fixture.h"
#include "core/commands/pointer.h"
#include "core/display/diagnostic_overlay.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_globals.h"
#include "core/state/pointer_state.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/spectrum_periods.h"

using core_testing::PictureTest;
using namespace norvi;

namespace {

// Returns a reference into the shared table, so what a case writes here is what the hit test and
// the drags read next.
ScreenElement& element(int id) { return ScreenElementTable[id]; }

// Only the listed elements take part: every other one inactive.
void onlyActive(std::initializer_list<int> ids) {
    // Bit 0 of state means active. Clearing just that bit leaves the others as they were, such as
    // bit 2, which keeps an element out of hit tests.
    for (ScreenElement& e : ScreenElementTable) e.state &= ~1;
    for (int id : ids) element(id).state |= 1;
}

// Gives an element its hit box in picture points. The cases on the four lines don't call it; they
// press within 2 points of the line positions set in twoLiveChannels.
void place(int id, int x, int y, int width, int height) {
    ScreenElement& e = element(id);
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
}

// The picture as the lines and markers start on a device of two live channels.
void twoLiveChannels() {
    // Runs before a case's own setUp, so a case may override any of these values. The 800-wide
    // screen and the 500-high picture are what the expected edges are worked out from.
    T_ssDrives_& r = g_drives;
    r.ScreenLeft = 0;
    r.ScreenRight = 800;
    // Markers exist for more channels than this. With a count of 2, the marker of channel 4
    // belongs to a channel above the count.
    r.ChannelCount = 2;
    // Any value but zero counts as live: the steps use -1, the shape test uses 1, and 0 is paused.
    r.RunFlags = -1;
    r.TriggerX = 50;
    g_display.vCursor2X = 750;
    g_display.hCursorY[0] = 450;
    g_display.hCursorY[1] = 50;
}

// One step of a gesture. The coordinates default to 0 so that 'l' and 'z' can be written alone;
// these two change RunFlags without calling the pointer code, so a drag can notice the change at
// its next move at the earliest.
struct Step {
    char kind;  // 'p' press, 'm' move, 'r' release, 'l' the record goes live, 'z' paused
    int x = 0, y = 0;
};

// A gesture with its preparation and its checks. Both functions run inside the test body, after
// the fixture is set up, so they may touch the global state although the table is built before any
// test runs.
struct PointerCase {
    const char* name;
    std::function<void()> setUp;
    std::vector<Step> steps;
    std::function<void()> expect;
};
// Lets the test framework print a failing case by its name instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const PointerCase& c) { return os << c.name; }

class PointerCases : public PictureTest, public ::testing::WithParamInterface<PointerCase> {};

// Runs the common picture, the case's setUp, the steps in order and then the checks. The
// coordinates go straight to the press, move and release functions, without the view scaling that
// PointerEvent does.
TEST_P(PointerCases, DoWhatTheirElementsAreFor) {
    twoLiveChannels();
    GetParam().setUp();
    for (const Step& s : GetParam().steps) {
        switch (s.kind) {
        case 'p': PointerPress(s.x, s.y); break;
        case 'm': PointerMove(s.x, s.y); break;
        case 'r': PointerRelease(s.x, s.y); break;
        case 'l': g_drives.RunFlags = -1; break;
        case 'z': g_drives.RunFlags = 0; break;
        }
    }
    // The checks see the state after the last step alone, so a case that cares about a moment in
    // between has to end there.
    GetParam().expect();
}

// Each name becomes part of a test name, so it must be unique and hold just letters, digits and
// underscores.
const PointerCase kPointerCases[] = {
    {"TheLegendOverAMarkerWinsByItsLowerId",
     [] {
         // Both boxes contain the press at (5, 130): the legend covers y 120 to 136, the marker y
         // 128 to 144. One press may start one drag, so the marker's flag has to stay 0.
         onlyActive({kLegendElement, kZeroMarkerElement});
         place(kLegendElement, 0, 120, 36, 17);
         place(kZeroMarkerElement, 0, 128, 20, 17);
     },
     {{'p', 5, 130}, {'m', 105, 230}},
     [] {
         EXPECT_EQ(1, g_pointer.dragLegend);
         EXPECT_EQ(0, g_markerDrag.dragOffset[0]);
         // The legend is put 10 left of and 10 above the pointer wherever it was grabbed: 105 - 10
         // = 95. Keeping the grabbed spot, 5 inside the box, would have given 100.
         EXPECT_EQ(95, element(kLegendElement).x);
         EXPECT_EQ(220, element(kLegendElement).y);
     }},
    {"AnInactiveOrExcludedElementIsNotHit",
     [] {
         onlyActive({kZeroMarkerElement});
         place(kLegendElement, 0, 120, 36, 17);  // inactive
         place(kZeroMarkerElement, 0, 128, 20, 17);
         // Active and excluded at once: bit 0 is set by onlyActive, bit 2 here. The press must
         // pass over the marker in spite of bit 0.
         element(kZeroMarkerElement).state |= 4;  // excluded from hit tests
     },
     {{'p', 5, 130}, {'m', 5, 300}},
     [] {
         EXPECT_EQ(0, g_pointer.dragLegend);
         EXPECT_EQ(0, g_markerDrag.dragOffset[0]);
         // A press that hits no element switches the drag handle on, so its active bit tells that
         // the press fell through to the empty picture.
         EXPECT_EQ(1, element(kDragHandleElement).state & 1);  // only the handle took the press
     }},
    {"AZeroMarkerOfAChannelAboveTheCountDragsChannel0",
     [] {
         onlyActive({kZeroMarkerElement + 4});
         place(kZeroMarkerElement + 4, 0, 200, 20, 17);
         // Starts on channel 1 so that the 0 expected afterwards can come from nothing but the
         // press.
         g_drives.CurrentChannel = 1;
         // Both channels start at the same offset, which makes it visible which of the two the
         // drag has written.
         g_drives.ChannelOffset[0] = 125;
         g_drives.ChannelOffset[4] = 125;
     },
     {{'p', 5, 205}, {'m', 5, 300}},
     [] {
         EXPECT_EQ(0, g_drives.CurrentChannel);
         EXPECT_EQ(1, g_markerDrag.dragOffset[0]);
         EXPECT_EQ(0, g_markerDrag.dragOffset[4]);
         EXPECT_EQ(100, g_drives.ChannelOffset[0]);  // (500 - 300) / 2
         EXPECT_EQ(125, g_drives.ChannelOffset[4]);
     }},
    {"AZeroMarkerSelectsItsChannel",
     [] {
         onlyActive({kZeroMarkerElement + 1});
         place(kZeroMarkerElement + 1, 0, 200, 19, 17);
     },
     {{'p', 5, 205}, {'m', 5, 201}},
     [] {
         EXPECT_EQ(1, g_drives.CurrentChannel);
         EXPECT_EQ(149, g_drives.ChannelOffset[1]);  // (500 - 201) / 2, truncated
     }},
    {"AZeroMarkerDraggedToTheTopGivesOffsetMax",
     [] {
         onlyActive({kZeroMarkerElement});
         place(kZeroMarkerElement, 0, 200, 20, 17);
         // The top of the picture alone would give (500 - 0) / 2 = 250; the model's limit brings
         // that down to 180.
         g_model.offsetMax = 180;
     },
     {{'p', 5, 205}, {'m', 5, 0}},
     [] { EXPECT_EQ(180, g_drives.ChannelOffset[0]); }},
    {"AZeroMarkerDraggedToTheBottomGivesOffsetMin",
     [] {
         onlyActive({kZeroMarkerElement});
         place(kZeroMarkerElement, 0, 200, 20, 17);
         // The bottom gives (500 - 500) / 2 = 0, which the model's lower limit raises to 60.
         g_model.offsetMin = 60;
     },
     {{'p', 5, 205}, {'m', 5, 500}},
     [] { EXPECT_EQ(60, g_drives.ChannelOffset[0]); }},
    {"ATriggerMarkerBelowTheBottomGivesLevel1",
     [] {
         onlyActive({kTriggerMarkerElement});
         place(kTriggerMarkerElement, 35, 200, 40, 17);
         // Both values differ from the expected ones, so the drag must write the level and also
         // cancel the pending automatic level. The pointer at 520 gives (500 - 520) / 2 = -10,
         // which is held at 1.
         g_drives.TriggerLevel[0] = 120;
         g_drives.AutoLevelPending = 1;
     },
     {{'p', 40, 205}, {'m', 40, 520}},
     [] {
         EXPECT_EQ(1, g_drives.TriggerLevel[0]);
         EXPECT_EQ(0, g_drives.AutoLevelPending);
     }},
    {"ATriggerMarkerAboveTheTopGivesLevel251",
     [] {
         // The second trigger marker sets the level of channel 1. At y -20 the sum is (500 + 20) /
         // 2 = 260, held at 251.
         onlyActive({kTriggerMarkerElement + 1});
         place(kTriggerMarkerElement + 1, 35, 200, 40, 17);
     },
     {{'p', 40, 205}, {'m', 40, -20}},
     [] { EXPECT_EQ(251, g_drives.TriggerLevel[1]); }},
    {"ATriggerMarkerFollowsThePointer",
     [] {
         onlyActive({kTriggerMarkerElement});
         place(kTriggerMarkerElement, 35, 200, 40, 17);
     },
     {{'p', 40, 205}, {'m', 40, 201}},
     [] { EXPECT_EQ(149, g_drives.TriggerLevel[0]); }},
    {"AnInvertedChannelsTriggerMarkerRunsTheOtherWay",
     [] {
         onlyActive({kTriggerMarkerElement});
         place(kTriggerMarkerElement, 35, 200, 40, 17);
         // Inversion turns the direction round: y 101 gives 52 here, where an upright channel
         // would get (500 - 101) / 2 = 199.
         g_display.invert[0] = 1;
     },
     {{'p', 40, 205}, {'m', 40, 101}},
     [] { EXPECT_EQ(52, g_drives.TriggerLevel[0]); }},  // (101 + 4) / 2
    {"AnInvertedChannelsLevelStaysWithin251BelowTheBottom",
     [] {
         onlyActive({kTriggerMarkerElement});
         place(kTriggerMarkerElement, 35, 200, 40, 17);
         // Below the bottom an inverted level grows: (520 + 4) / 2 = 262, held at 251. An upright
         // channel reaches its other limit, 1, at the same point.
         g_display.invert[0] = 1;
     },
     {{'p', 40, 205}, {'m', 40, 520}},
     [] { EXPECT_EQ(251, g_drives.TriggerLevel[0]); }},
    {"AnInvertedChannelsLevelStaysWithin1AboveTheTop",
     [] {
         onlyActive({kTriggerMarkerElement});
         place(kTriggerMarkerElement, 35, 200, 40, 17);
         // (-30 + 4) / 2 = -13, held at 1, so the limits stay the same for both directions.
         g_display.invert[0] = 1;
     },
     {{'p', 40, 205}, {'m', 40, -30}},
     [] { EXPECT_EQ(1, g_drives.TriggerLevel[0]); }},
    {"VerticalLine1IsLockedWhileTheSpectrumPeriodShows",
     [] {
         onlyActive({kVertical1Element});
         g_display.cursorFlags = 3;
         g_spectrumPeriods.spectrumPeriodPx = 40;
     },
     {{'p', 50, 250}, {'m', 300, 250}},
     [] {
         // The press still takes hold of the line and selects it; the lock acts in the move, which
         // leaves TriggerX at 50.
         EXPECT_EQ(1, g_pointer.dragV1);
         EXPECT_EQ(50, g_drives.TriggerX);
         EXPECT_EQ(1, g_display.cursorFlags);  // the keys now move line 1
         EXPECT_EQ(750, g_display.vCursor2X);
     }},
    {"VerticalLine2StillMovesWhileTheSpectrumPeriodShows",
     [] {
         onlyActive({kVertical2Element});
         g_display.cursorFlags = 1;
         g_spectrumPeriods.spectrumPeriodPx = 40;
     },
     {{'p', 748, 250}, {'m', 300, 250}},
     [] {
         EXPECT_EQ(300, g_display.vCursor2X);
         EXPECT_EQ(295, element(kVertical2Element).x);  // its hit box re-placed
         EXPECT_EQ(3, g_display.cursorFlags);
     }},
    {"VerticalLine1FollowsAndStopsAtTheRightEdge",
     [] { onlyActive({kVertical1Element}); },
     {{'p', 52, 250}, {'m', 900, 250}},
     [] {
         // The pointer at 900 is held at ScreenRight. The hit box starts 5 left of the line, hence
         // 795, and has to follow it, or the next press would miss the line.
         EXPECT_EQ(800, g_drives.TriggerX);
         EXPECT_EQ(795, element(kVertical1Element).x);
     }},
    {"HorizontalLine1StopsAtTheBottomEdge",
     [] {
         onlyActive({kHorizontal1Element});
         g_display.cursorFlags = 1;
     },
     {{'p', 400, 448}, {'m', 400, 560}},
     [] {
         EXPECT_EQ(500, g_display.hCursorY[0]);
         EXPECT_EQ(495, element(kHorizontal1Element).y);
         EXPECT_EQ(0, g_display.cursorFlags);
     }},
    {"HorizontalLine2StopsAtTheTopEdge",
     [] {
         onlyActive({kHorizontal2Element});
         g_display.cursorFlags = 0;
     },
     {{'p', 400, 52}, {'m', 400, -40}},
     [] {
         EXPECT_EQ(0, g_display.hCursorY[1]);
         // The box would start at 0 - 5 = -5 but is kept at 0; compare the 495 for a line at 500.
         EXPECT_EQ(0, element(kHorizontal2Element).y);
         EXPECT_EQ(1, g_display.cursorFlags);
     }},
    {"TheValueBoxFollowsWhileLive",
     [] {
         onlyActive({kValueBoxElement});
         place(kValueBoxElement, 653, 50, 50, 17);
     },
     {{'p', 660, 55}, {'m', 300, 200}},
     [] {
         // Like the legend, the box goes 10 left of and above the pointer: 300 - 10 = 290 and 200
         // - 10 = 190, although it was grabbed 7 and 5 inside.
         EXPECT_EQ(290, element(kValueBoxElement).x);
         EXPECT_EQ(190, element(kValueBoxElement).y);
     }},
    {"PausingDuringTheDragDropsTheValueBox",
     [] {
         onlyActive({kValueBoxElement});
         place(kValueBoxElement, 653, 50, 50, 17);
     },
     {{'p', 660, 55}, {'m', 300, 200}, {'z'}, {'m', 400, 300}, {'l'}, {'m', 500, 400}},
     [] {
         // The move made while paused ends the drag for good. Going live again doesn't revive it,
         // so the box stays where the last live move put it, and a new press is needed.
         EXPECT_EQ(0, g_pointer.dragValueBox);
         EXPECT_EQ(290, element(kValueBoxElement).x);
         EXPECT_EQ(190, element(kValueBoxElement).y);
     }},
    {"TheLegendStaysInsideThePicture",
     [] {
         onlyActive({kLegendElement});
         place(kLegendElement, 500, 300, 36, 33);
     },
     {{'p', 510, 310}, {'m', 900, 700}},
     [] {
         // The pointer asks for 890 and 690, but the far edges must stay inside: 800 - 36 = 764
         // and 500 - 33 = 467.
         EXPECT_EQ(764, element(kLegendElement).x);
         EXPECT_EQ(467, element(kLegendElement).y);
     }},
    {"TheLegendStopsAtTheTopLeftCorner",
     [] {
         onlyActive({kLegendElement});
         place(kLegendElement, 500, 300, 36, 17);
     },
     {{'p', 510, 310}, {'m', 3, -50}},
     [] {
         // 3 - 10 and -50 - 10 are both negative, so each coordinate stops at 0.
         EXPECT_EQ(0, element(kLegendElement).x);
         EXPECT_EQ(0, element(kLegendElement).y);
     }},
    {"ALegendWiderThanTheAreaKeepsItsRightEdgeInside",
     [] {
         onlyActive({kLegendElement});
         // The box is 100 wider than the screen, so both edges can't fit. The limit for the right
         // edge wins over the one for the left: 800 - 900 = -100.
         place(kLegendElement, 0, 0, 900, 17);
     },
     {{'p', 10, 5}, {'m', 400, 5}},
     [] { EXPECT_EQ(-100, element(kLegendElement).x); }},
    {"TheReadoutBoxNearItsPlaceStaysAttached",
     [] {
         onlyActive({kVoltsElement});
         place(kVoltsElement, 70, 34, 65, 17);
         // Starts as detached, so the expected 0 shows that a move close to the box's place
         // attaches it again. That place is y 34, where the box starts.
         g_readout.readoutDetached = 1;
     },
     {{'p', 80, 40}, {'m', 80, 50}},
     [] {
         EXPECT_EQ(40, element(kVoltsElement).y);
         // The box moves up and down only; its x ignores the pointer.
         EXPECT_EQ(70, element(kVoltsElement).x);
         EXPECT_EQ(0, g_readout.readoutDetached);  // |40 - 50 + 16| = 6
     }},
    {"TheReadoutBoxTenAwayIsDetached",
     [] {
         onlyActive({kVoltsElement});
         place(kVoltsElement, 70, 34, 65, 17);
     },
     {{'p', 80, 40}, {'m', 80, 54}},
     [] {
         EXPECT_EQ(44, element(kVoltsElement).y);
         // Ten is the first distance that detaches: the box at 54 - 10 = 44 is exactly 10 below
         // its place at 34.
         EXPECT_EQ(1, g_readout.readoutDetached);  // |44 - 50 + 16| = 10
     }},
    {"TheReadoutBoxStaysInsideThePicture",
     [] {
         onlyActive({kVoltsElement});
         // 600 - 10 = 590 is held at 500 - 17 = 483, which keeps the whole height of the box
         // inside.
         place(kVoltsElement, 70, 34, 65, 17);
     },
     {{'p', 80, 40}, {'m', 80, 600}},
     [] { EXPECT_EQ(483, element(kVoltsElement).y); }},
    {"TheReleaseEndsEveryDrag",
     [] {
         onlyActive({kLegendElement});
         place(kLegendElement, 500, 300, 36, 17);
         // Sets flags that this press wouldn't set, to show that a release clears drags of each
         // kind, not just the one in progress.
         g_pointer.dragV2 = g_pointer.dragH1 = g_pointer.dragReadout = 1;
         g_markerDrag.dragTrigger[1] = 1;
         g_markerDrag.dragOffset[7] = 1;
     },
     {{'p', 510, 310}, {'r', 520, 310}, {'m', 600, 400}},
     [] {
         EXPECT_EQ(0, g_pointer.dragLegend + g_pointer.dragV2 + g_pointer.dragH1 + g_pointer.dragReadout);
         EXPECT_EQ(0, g_markerDrag.dragTrigger[1] + g_markerDrag.dragOffset[7]);
         EXPECT_EQ(0, element(kDragHandleElement).state & 1);
         EXPECT_EQ(500, element(kLegendElement).x);  // moved only while held
         // The release records its own point. The later move to 600 has no button held and leaves
         // lastX alone.
         EXPECT_EQ(520, g_pointer.lastX);
     }},
    {"TheHoverIsTheLowestActiveElementUnderThePointer",
     [] {
         onlyActive({kLegendElement, kVertical2Element});
         place(kLegendElement, 740, 100, 36, 17);
     },
     {{'m', 748, 105}},
     [] {
         EXPECT_EQ(1, g_display.hoverActive);
         EXPECT_EQ(kLegendElement, g_display.hoverElement);
         EXPECT_EQ(748, g_display.pointerX);
         EXPECT_EQ(105, g_display.pointerY);
     }},
    {"NothingUnderThePointerEndsTheHover",
     [] { onlyActive({kVertical2Element}); },
     {{'m', 748, 105}, {'m', 300, 300}},
     [] { EXPECT_EQ(0, g_display.hoverActive); }},
    {"TheDragHandleFollowsThePointerWithinItsLimits",
     [] { onlyActive({}); },
     {{'p', 300, 300}, {'m', 5, 495}},
     [] {
         EXPECT_EQ(0, element(kDragHandleElement).x);  // max(5, 20) - 20
         EXPECT_EQ(471, element(kDragHandleElement).y);  // min(495, 486) - 15
         // The handle was switched on by the press on empty picture and now lies under the
         // pointer, so the move's own hit test reports it.
         EXPECT_EQ(1, g_display.hoverActive);
         EXPECT_EQ(kDragHandleElement, g_display.hoverElement);
     }},
    {"TheDragHandleStopsBeforeTheRightEdge",
     [] { onlyActive({}); },
     {{'p', 300, 300}, {'m', 799, 3}},
     [] {
         EXPECT_EQ(754, element(kDragHandleElement).x);  // 774 - 20
         // 3 - 15 would be negative, so the handle stops at the top edge.
         EXPECT_EQ(0, element(kDragHandleElement).y);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, PointerCases, ::testing::ValuesIn(kPointerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The factor box's thirds: left lowers, right raises within the usable entries, the middle
// does nothing; a digital current channel refuses both.
struct FactorCase {
    // The thirds come from whole-number division: 65 / 3 = 21 and 2 x 65 / 3 = 43. The middle
    // therefore starts at 200 + 21 = 221 and the right third at 200 + 43 = 243.
    const char* name;
    int x;           // press at (x, 30) on the box at 200, 24, 65 wide
    int index;       // FactorIndex of the current channel before
    bool digital;
    int expectedIndex;
    // The low two bits record the pressed third: 1 left, 2 middle, 0 right. They are set even
    // where the factor doesn't change, as at the ends of the range or on a digital channel.
    int expectedThirdFlags;
};
std::ostream& operator<<(std::ostream& os, const FactorCase& c) { return os << c.name; }

class FactorThirds : public PictureTest, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(FactorThirds, StepTheCurrentChannelsFactor) {
    const FactorCase c = GetParam();
    twoLiveChannels();
    onlyActive({kFactorElement});
    place(kFactorElement, 200, 24, 65, 17);
    // Gives the flags bits outside the low two, so the check also shows that a press keeps them.
    element(kFactorElement).flags = 48;
    g_drives.CurrentChannel = 1;
    g_drives.FactorIndex[1] = c.index;
    g_drives.DigitalChannel[1] = c.digital ? 1 : 0;
    // With 16 usable entries the highest index is 15: a press on the right takes 14 to 15 and
    // leaves 15 alone.
    factorTable.usable = 16;
    PointerPress(c.x, 30);
    EXPECT_EQ(c.expectedIndex, g_drives.FactorIndex[1]);
    EXPECT_EQ(48 | c.expectedThirdFlags, element(kFactorElement).flags);
    // The current channel is 1, so channel 0 must not be stepped.
    EXPECT_EQ(0, g_drives.FactorIndex[0]);
}

INSTANTIATE_TEST_SUITE_P(Table, FactorThirds,
                         ::testing::Values(FactorCase{"LeftEdgeLowers", 200, 3, false, 2, 1},
                                           FactorCase{"LastOfTheLeftThirdLowers", 220, 3, false, 2, 1},
                                           FactorCase{"FirstOfTheMiddleDoesNothing", 221, 3, false, 3, 2},
                                           FactorCase{"LastOfTheMiddleDoesNothing", 242, 3, false, 3, 2},
                                           FactorCase{"FirstOfTheRightThirdRaises", 243, 3, false, 4, 0},
                                           FactorCase{"RightEdgeRaises", 264, 3, false, 4, 0},
                                           FactorCase{"LeftAtZeroStays", 205, 0, false, 0, 1},
                                           FactorCase{"RightAtTheLastUsableStays", 250, 15, false, 15, 0},
                                           FactorCase{"RightBelowTheLastUsableRaises", 250, 14, false, 15, 0},
                                           FactorCase{"DigitalRefusesLeft", 205, 3, true, 3, 1},
                                           FactorCase{"DigitalRefusesRight", 250, 3, true, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

using Pointer = PictureTest;

// Dragging over paused data with the handle scrolls by (Z / 100) x speed x 2 x distance
// beyond the screen step, forward (later data) when the pointer moves left.
TEST_F(Pointer, TheDragHandleScrollsStoredDataFasterTheQuickerItMoves) {
    twoLiveChannels();
    onlyActive({});
    T_ssDrives_& r = g_drives;
    r.RunFlags = 0;
    r.DipNumber[0] = 1600;  // a screen step of 1599 / 400 = 3
    // Equal sizes make the zoom 100, so the factor Z / 100 is 1 and drops out of the sums below.
    r.TimeSizeAdj = r.TimeSizeOnLock = 20;  // zoom 100
    r.ChannelShown[0] = 1;
    r.ChannelShown[1] = 0;
    r.PointComData[0] = r.FollowPos[0] = 50000;
    r.PointComData[1] = r.FollowPos[1] = 70000;
    // The press fixes the point and the time that the speed is measured from; later moves don't
    // restart either.
    PointerPress(400, 300);
    // This move leaves the last scroll point at 400, which is why the next one counts 400 - 390 =
    // 10 and not 8.
    PointerMove(398, 300);  // the handle is hovered from this move on: no scroll yet
    EXPECT_EQ(50000u, r.PointComData[0]);
    // The clock is advanced by hand, so the speed doesn't depend on how fast the test runs.
    core_testing::linkLoop().clock().advance(100);  // two 50-ms units since the press
    PointerMove(390, 300);  // left: forward; 10 from the press in 2 units: speed 5; 10 since the last move
    EXPECT_EQ(50000u + 3 + 5 * 2 * 10, r.PointComData[0]);
    EXPECT_EQ(50000u + 103, r.FollowPos[0]);  // the smaller of the new end and its own advance
    EXPECT_EQ(70000u, r.PointComData[1]);     // a hidden channel stays
    EXPECT_EQ(390, g_pointer.lastX);
    // 100 + 300 = 400 ms make 8 units, and 10 / 8 is cut to speed 1. The distance since the last
    // move is 410 - 390 = 20, so the scroll is 3 + 1 x 2 x 20 = 43.
    core_testing::linkLoop().clock().advance(300);  // 8 units since the press
    PointerMove(410, 300);  // right: backward; 10 from the press: speed 1; 20 since the last move
    EXPECT_EQ(50103u - 3 - 1 * 2 * 20, r.PointComData[0]);
    EXPECT_EQ(50103u - 43, r.FollowPos[0]);
}

TEST_F(Pointer, TheDragHandleScrollsNothingWhileLive) {
    twoLiveChannels();
    onlyActive({});
    g_drives.ChannelShown[0] = 1;
    g_drives.PointComData[0] = g_drives.FollowPos[0] = 50000;
    PointerPress(400, 300);
    // Makes the handle hovered first, so that the next, long move is stopped by the live state and
    // not by a missing hover.
    PointerMove(398, 300);
    PointerMove(300, 300);
    EXPECT_EQ(50000u, g_drives.PointComData[0]);
    EXPECT_EQ(50000u, g_drives.FollowPos[0]);
}

// The view is no whole multiple of 800 x 500, so the cut to whole numbers shows: 1499 x 800 / 1602
// is 748.56 and becomes 748.
TEST_F(Pointer, ViewPointsMapOntoThePictureByTheViewsOwnSize) {
    twoLiveChannels();
    onlyActive({kVertical2Element});
    PointerEvent(kPointerMove, 1499, 999, 1602, 1002);
    EXPECT_EQ(748, g_display.pointerX);  // 1499 x 800 / 1602
    EXPECT_EQ(498, g_display.pointerY);  // 999 x 500 / 1002
    EXPECT_EQ(kVertical2Element, g_display.hoverElement);
    PointerEvent(kPointerLeftDown, 1499, 500, 1602, 1002);
    EXPECT_EQ(1, g_pointer.dragV2);
    // 801 x 800 / 1602 is exactly 400; the line moves in picture points, not in view points.
    PointerEvent(kPointerMove, 801, 500, 1602, 1002);
    EXPECT_EQ(400, g_display.vCursor2X);
    PointerEvent(kPointerLeftUp, 801, 500, 1602, 1002);
    EXPECT_EQ(0, g_pointer.dragV2);
}

TEST_F(Pointer, AViewWithoutWidthOrHeightIgnoresThePointer) {
    twoLiveChannels();
    // A marker value: it survives if both events are dropped before any mapping, which would
    // otherwise divide by a width of 0.
    g_display.pointerX = 7;
    PointerEvent(kPointerMove, 100, 100, 0, 500);
    PointerEvent(kPointerMove, 100, 100, 800, -1);
    EXPECT_EQ(7, g_display.pointerX);
    EXPECT_EQ(0, g_pointer.clientX);
}

TEST_F(Pointer, TheClientPointShowsInTheDiagnosticOverlay) {
    twoLiveChannels();
    g_display.clientRect = {0, 0, 801, 568};
    // In this view 123 would map to 122 and 45 to 44, so the text must come from the unscaled view
    // point.
    PointerEvent(kPointerMove, 123, 45, 801, 501);
    DiagnosticOverlay o;
    BuildDiagnosticOverlay(o);
    bool found = false;
    for (int i = 0; i < o.count; ++i) {
        // The line is found by its height in the overlay. Without the found flag the test would
        // pass when no item stands there.
        if (o.items[i].y != 205) continue;
        EXPECT_STREQ("l: 0 r: 801 t: 0 b: 568 x: 123 y: 45", o.items[i].text);
        found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(Pointer, TheRightButtonPlacesRingMark2AlsoWhileLive) {
    twoLiveChannels();
    // The mark takes the ring position already stored for the pointer, so the test sets it
    // directly instead of moving there first.
    g_readout.pointerRingPos = 123456;
    PointerEvent(kPointerRightDown, 400, 250, 800, 500);
    EXPECT_EQ(123456u, g_drives.RingMark2);
    EXPECT_EQ(0, element(kDragHandleElement).state & 1);  // not a left press
}

struct ShapeCase {
    int element;
    bool live;
    PointerShape shape;
};

// Sets the hover by hand, so no hit boxes are needed. The value box offers Move only while live
// and the handle Grab only while paused, in step with when each can be dragged.
TEST_F(Pointer, TheShapeSaysWhatTheHoveredElementDoes) {
    const ShapeCase cases[] = {
        {kVertical1Element, true, PointerShape::LeftRight},   {kVertical2Element, true, PointerShape::LeftRight},
        {kHorizontal1Element, true, PointerShape::UpDown},    {kHorizontal2Element, true, PointerShape::UpDown},
        {kZeroMarkerElement + 3, true, PointerShape::UpDown}, {kTriggerMarkerElement + 7, true, PointerShape::UpDown},
        {kLegendElement, false, PointerShape::Move},          {kVoltsElement, true, PointerShape::Move},
        {kValueBoxElement, true, PointerShape::Move},         {kValueBoxElement, false, PointerShape::Arrow},
        {kFactorElement, true, PointerShape::Click},          {kDragHandleElement, false, PointerShape::Grab},
        {kDragHandleElement, true, PointerShape::Arrow},      {57, true, PointerShape::Arrow},
    };
    for (const ShapeCase& c : cases) {
        g_drives.RunFlags = c.live ? 1 : 0;
        g_display.hoverActive = 1;
        g_display.hoverElement = c.element;
        EXPECT_EQ(c.shape, PointerShapeNow()) << c.element << " live " << c.live;
    }
    g_display.hoverActive = 0;
    EXPECT_EQ(PointerShape::Arrow, PointerShapeNow());
}

}  // namespace
