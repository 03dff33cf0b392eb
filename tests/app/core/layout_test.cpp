// UpdateLayout with a window of our own, the cursor reset, the differential channel
// steps and the screen elements at start.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/display/layout.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

// A frame window with 8-pixel borders, a 32-pixel caption and a 48-pixel menu bar:
// its client area is 16 narrower and 88 lower than the window.
class FakeWindow : public WindowOps {
public:
    // The differences between window and client size: clientRect takes them off and setClient adds
    // them back, so both must use the same pair.
    static constexpr int kFrameW = 16, kFrameH = 88;

    // The start size gives a client area of 300 - 16 = 284 by 400 - 88 = 312, the figures in the
    // fit arithmetic below.
    Rect window{100, 100, 100 + 300, 100 + 400};
    int screenW = 1920, screenH = 1080;
    std::vector<Rect> moves;
    std::vector<bool> fullScreenCalls;

    Rect windowRect() override { return window; }
    Rect clientRect() override { return {0, 0, window.width() - kFrameW, window.height() - kFrameH}; }
    // The move is recorded and also applied at once, so the next UpdateLayout reads the new
    // rectangle back as a real window would report it.
    void moveWindow(const Rect& r) override {
        moves.push_back(r);
        window = r;
    }
    int screenWidth() override { return screenW; }
    int screenHeight() override { return screenH; }
    void fullScreenChanged(bool on) override { fullScreenCalls.push_back(on); }

    // Sizes the window from the client area wanted, keeping its top left corner. It bypasses
    // moveWindow, so moves still holds only what UpdateLayout asked for.
    void setClient(int w, int h) { window = {window.left, window.top, window.left + w + kFrameW, window.top + h + kFrameH}; }
};

// Installs the fake for each test. UpdateLayout then works on frame, and a test reads the outcome
// from frame and g_display.
class Layout : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        setWindowOps(&frame);
    }
    FakeWindow frame;
};

}  // namespace

TEST_F(Layout, FitCentresTheWindowFiftyPixelsLeftAndChecksAgainNextFrame) {
    g_display.windowRequest = 1;
    UpdateLayout();
    // 300 + 801 - 284 = 817 wide, 400 + 568 - 312 = 656 high; x = 960 - 408 - 50, y = 540 - 328.
    ASSERT_EQ(1u, frame.moves.size());
    EXPECT_EQ((Rect{502, 212, 502 + 817, 212 + 656}), frame.moves[0]);
    // The move alone does not end the request. It is cleared by the next update, which finds the
    // client area at the wanted 801 x 568.
    EXPECT_EQ(1, g_display.windowRequest);

    UpdateLayout();  // now 801 x 568: the request is done
    EXPECT_EQ(1u, frame.moves.size());
    EXPECT_EQ(0, g_display.windowRequest);
    EXPECT_EQ((Rect{0, 0, 801, 568}), g_display.clientRect);
}

TEST_F(Layout, AWindowAlreadyFittedClearsTheRequestWithoutMoving) {
    frame.setClient(801, 568);
    // Bits 0 (fit) and 1 (full-screen toggle) are both set. An already fitted window clears both,
    // so the toggle is dropped along with the fit.
    g_display.windowRequest = 3;
    UpdateLayout();
    EXPECT_TRUE(frame.moves.empty());
    EXPECT_EQ(0, g_display.windowRequest);
}

// A clipped window can never reach 801 x 568, so a request kept for checking would move it again
// on every frame. It is dropped after the one move instead.
TEST_F(Layout, AFitLargerThanTheScreenIsClippedAndDropped) {
    struct Case { int screenW, screenH; Rect moved; };
    // In the first row x would be 400 - 408 - 50 = -58 and y 300 - 328 = -28; clipping puts both
    // at 0 with the screen's size. In the last row the height equals the screen's 656 exactly, and
    // the request is still dropped, so equality counts as clipped.
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},              // both clipped; x below 50 stays
        {810, 1080, {0, 212, 810, 212 + 656}},     // only the width
        {1920, 656, {502, 0, 502 + 817, 656}},     // only the height
    };
    for (const Case& c : cases) {
        // Assigns into the same object, so the pointer given to setWindowOps in SetUp stays valid
        // while position, size and recorded moves start afresh.
        frame = FakeWindow{};
        frame.screenW = c.screenW;
        frame.screenH = c.screenH;
        g_display.windowRequest = 1;
        UpdateLayout();
        ASSERT_EQ(1u, frame.moves.size()) << c.screenW << "x" << c.screenH;
        EXPECT_EQ(c.moved, frame.moves[0]) << c.screenW << "x" << c.screenH;
        EXPECT_EQ(0, g_display.windowRequest & 3);
        UpdateLayout();  // not tried again
        EXPECT_EQ(1u, frame.moves.size());
    }
}

// Each half is cut before the subtraction: 767 / 2 gives 383 and 817 / 2 gives 408.
TEST_F(Layout, OddHalvesRoundTowardZero) {
    frame.screenW = 1366;
    frame.screenH = 767;
    g_display.windowRequest = 1;
    UpdateLayout();
    // x = 683 - 408 - 50 = 225, y = 383 - 328 = 55
    ASSERT_EQ(1u, frame.moves.size());
    EXPECT_EQ((Rect{225, 55, 225 + 817, 55 + 656}), frame.moves[0]);
}

TEST_F(Layout, FullScreenAndBackRestoresTheExactRectangle) {
    // Already the fitted size but off centre, so a return that centred the window again, instead
    // of restoring the saved rectangle, would show.
    const Rect before{123, 45, 123 + 817, 45 + 656};
    frame.window = before;
    g_display.windowRequest = 2;
    UpdateLayout();
    ASSERT_EQ(1u, frame.moves.size());
    EXPECT_EQ((Rect{0, 0, 1920, 1080}), frame.moves[0]);
    EXPECT_EQ(1, g_display.fullScreen);
    EXPECT_EQ(0, g_display.windowRequest);
    EXPECT_STREQ("Full screen, press (space) key recovery", g_display.hintText);

    UpdateLayout();  // no request: stays
    EXPECT_EQ(1u, frame.moves.size());

    g_display.windowRequest = 2;
    UpdateLayout();
    ASSERT_EQ(2u, frame.moves.size());
    EXPECT_EQ(before, frame.moves[1]);
    EXPECT_EQ(0, g_display.fullScreen);
    // Compares pointers, not characters: the hint must be the text table's own string.
    EXPECT_EQ(TextEntry(66), g_display.hintText);
    // One call per switch; the update without a request in between adds none.
    EXPECT_EQ((std::vector<bool>{true, false}), frame.fullScreenCalls);
}

TEST_F(Layout, TheFitRequestGoesBeforeTheFullScreenToggle) {
    g_display.windowRequest = 3;
    UpdateLayout();
    EXPECT_EQ(0, g_display.fullScreen);
    // The fit has only made its move and awaits its check, so both bits are still pending.
    EXPECT_EQ(3, g_display.windowRequest);
}

TEST_F(Layout, MovesAndClientSizeChangesAreNoted) {
    frame.setClient(801, 568);
    g_display.windowRequest = 0;
    // The client size the surfaces were made for. It matches the window here, so only the
    // rectangle counts as changed.
    g_display.surfaceClientW = 801;
    g_display.surfaceClientH = 568;
    // Wrong on purpose, so that the 50 and 0 expected below must have been written by
    // UpdateLayout.
    g_display.topMargin = 0;
    g_display.rightMargin = 9;
    UpdateLayout();
    EXPECT_EQ(1, g_display.windowMoved);  // the first frame sees a new rectangle
    EXPECT_EQ(frame.window, g_display.lastWindowRect);
    EXPECT_EQ(0, g_display.recreateSurfaces);
    EXPECT_EQ(50, g_display.topMargin);
    EXPECT_EQ(0, g_display.rightMargin);

    g_display.windowMoved = 0;
    UpdateLayout();
    EXPECT_EQ(0, g_display.windowMoved);

    frame.setClient(802, 568);  // one pixel wider
    UpdateLayout();
    EXPECT_EQ(1, g_display.windowMoved);
    EXPECT_EQ(1, g_display.recreateSurfaces);
    EXPECT_EQ((Rect{0, 0, 802, 568}), g_display.clientRect);

    g_display.recreateSurfaces = 0;
    g_display.windowMoved = 0;
    frame.window = {frame.window.left + 5, frame.window.top, frame.window.right + 5, frame.window.bottom};
    UpdateLayout();  // moved, same size
    EXPECT_EQ(1, g_display.windowMoved);
    // The test never updates surfaceClientW, so 802 still differs from 801 and the flag is raised
    // again although this move kept the size.
    EXPECT_EQ(1, g_display.recreateSurfaces);  // the surfaces still have the old size
}

TEST_F(Layout, WithoutWindowOperationsNothingHappens) {
    setWindowOps(nullptr);
    g_display.windowRequest = 3;
    UpdateLayout();
    EXPECT_EQ(3, g_display.windowRequest);
    EXPECT_EQ(0, g_display.windowMoved);
}

using Cursors = CoreTest;

// The vertical lines stand 50 inside the edges: 10 + 50 = 60 and 790 - 50 = 740. Elements 36 and
// 37 span the waveform, 790 - 10 = 780 wide, while 34 and 35 get the fixed height 500.
TEST_F(Cursors, ResetPlacesTheLinesFromTheWaveformEdges) {
    g_drives.ScreenLeft = 10;
    g_drives.ScreenRight = 790;
    g_display.hCursorY[0] = 1;
    g_display.hCursorY[1] = 2;
    ScreenElementTable[34].y = ScreenElementTable[35].y = 77;
    ScreenElementTable[34].height = ScreenElementTable[35].height = 7;
    ResetCursors();
    EXPECT_EQ(450, g_display.hCursorY[0]);
    EXPECT_EQ(50, g_display.hCursorY[1]);
    EXPECT_EQ(60, g_drives.TriggerX);
    EXPECT_EQ(740, g_display.vCursor2X);
    for (int id : {34, 35}) {
        EXPECT_EQ(0, ScreenElementTable[id].y);
        EXPECT_EQ(500, ScreenElementTable[id].height);
    }
    for (int id : {36, 37}) {
        EXPECT_EQ(10, ScreenElementTable[id].x);
        EXPECT_EQ(780, ScreenElementTable[id].width);
    }
}

// k picks the channel to step, 0 for A and 1 for B; the other one must keep its value.
TEST_F(Cursors, DiffChannelsStepAndWrapAtTheChannelCount) {
    struct Case { int32_t count; int k; int32_t a, b; int32_t nextA, nextB; };
    const Case cases[] = {
        {8, 0, 7, 1, 0, 1},   // the last channel wraps
        {8, 0, 3, 1, 4, 1},
        {8, 1, 0, 7, 0, 0},
        {4, 0, 6, 1, 0, 1},   // a channel from a larger count wraps on the next step
        {4, 1, 0, 2, 0, 3},
        {1, 0, 0, 0, 0, 0},
        {8, 1, 0, -3, 0, 0},  // a channel number that is no channel
        {8, 2, 3, 4, 3, 4},   // neither A nor B
    };
    for (const Case& c : cases) {
        g_drives.ChannelCount = c.count;
        g_drives.DiffChannelA = c.a;
        g_drives.DiffChannelB = c.b;
        CycleDiffChannel(c.k);
        EXPECT_EQ(c.nextA, g_drives.DiffChannelA) << c.count << " k " << c.k << " a " << c.a;
        EXPECT_EQ(c.nextB, g_drives.DiffChannelB) << c.count << " k " << c.k << " b " << c.b;
    }
    // Adding one before the range check would overflow a signed int, so the largest value must
    // wrap without being incremented.
    g_drives.DiffChannelA = INT_MAX;
    CycleDiffChannel(0);
    EXPECT_EQ(0, g_drives.DiffChannelA);
}

TEST_F(Cursors, ToggleDiffFlipsBitZero) {
    g_drives.DiffOn = 0;
    ToggleDiff();
    EXPECT_EQ(1, g_drives.DiffOn & 1);
    ToggleDiff();
    EXPECT_EQ(0, g_drives.DiffOn & 1);
    // INT_MAX is odd, so the flip must clear bit 0; toggling by adding one would overflow here.
    g_drives.DiffOn = INT_MAX;
    ToggleDiff();
    EXPECT_EQ(0, g_drives.DiffOn & 1);
}

TEST(ScreenElements, StartWithTheirTableValues) {
    struct Case { int id, state, x, y, width, height, flags; };
    // The 10-pixel strips 34 to 37 are centred on their lines: 45 + 5 = 50 and 745 + 5 = 750
    // across, 445 + 5 = 450 and 45 + 5 = 50 down.
    const Case cases[] = {
        {17, 1, 500, 300, 36, 17, 0}, {34, 3, 45, 0, 10, 500, 0},  {35, 3, 745, 0, 10, 500, 0},
        {36, 3, 0, 445, 800, 10, 0},  {37, 3, 0, 45, 800, 10, 0},  {38, 0, 653, 50, 50, 17, 0},
        {41, 3, 0, 128, 20, 17, 0},   {48, 3, 0, 128, 20, 17, 0},  {49, 3, 0, 128, 40, 17, 0},
        {56, 3, 0, 128, 40, 17, 0},   {58, 1, 70, 24, 65, 17, 0},  {59, 1, 200, 24, 65, 17, 48},
        {69, 0, 0, 0, 50, 30, 48},
    };
    for (const Case& c : cases) {
        const ScreenElement& e = ScreenElementTable[c.id];
        EXPECT_EQ(c.state, e.state) << c.id;
        EXPECT_EQ(c.x, e.x) << c.id;
        EXPECT_EQ(c.y, e.y) << c.id;
        EXPECT_EQ(c.width, e.width) << c.id;
        EXPECT_EQ(c.height, e.height) << c.id;
        EXPECT_EQ(c.flags, e.flags) << c.id;
    }
    int active = 0;
    for (int i = 0; i < kScreenElements; ++i) {
        // Index and id must agree, since the tests above reach elements by using the id as the
        // index.
        EXPECT_EQ(i, ScreenElementTable[i].id);
        active += ScreenElementTable[i].state != 0;
    }
    // 1 + 4 + 16 + 2 = 23; any nonzero state counts as one.
    EXPECT_EQ(23, active);  // 17, 34-37, 41-56, 58, 59
}
