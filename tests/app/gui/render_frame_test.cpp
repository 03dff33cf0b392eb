// The drawing surfaces and the composition of a frame: sizes, the 40-second emblem, the
// background, the hover highlight, presentation and the view's stretched copy.
#include <gtest/gtest.h>

#include <ostream>

#include <QImage>

#include "app/gui/gui_fixture.h"
#include "common/relaxed.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "gui/picture/render_frame.h"
#include "gui/picture/surfaces.h"
#include "gui/shell/oscillograph_view.h"

namespace {

using gui_testing::FixedWindow;
using gui_testing::GuiTest;
using gui_testing::loop;
using namespace norvi;

// Each test starts at the emblem's first moment, because startTick is set to the current time.
// Tests that need an empty picture advance the clock by 40000 ms first; otherwise the emblem
// covers the middle.
class RenderFrameTest : public gui_testing::PresentingTest {
protected:
    void SetUp() override {
        PresentingTest::SetUp();
        g_display.startTick = loop().now();
    }
    // A pixel of the picture presented last.
    QRgb pixel(int x, int y) const { return g_surfaces.presented.pixel(x, y); }
};

// The emblem lies at (273, 112), 253 x 275; its ring passes through its centre's row.
constexpr int kEmblemRingX = 273 + 8, kEmblemRowY = 112 + 125;

// The back buffer is larger than the picture of 801 x 501 that the view shows. The client size is
// read from the window and kept beside the surfaces.
TEST_F(RenderFrameTest, SurfacesHaveTheirFixedSizesAndTakeTheClientSize) {
    EXPECT_EQ(QSize(820, 595), g_surfaces.backBuffer.size());
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(QSize(253, 275), g_surfaces.logo[b].size());
        EXPECT_EQ(QSize(800, 147), g_surfaces.highlightBar[b].size());
        EXPECT_EQ(QSize(127, 147), g_surfaces.leftArrow[b].size());
        EXPECT_EQ(QSize(127, 147), g_surfaces.rightArrow[b].size());
    }
    EXPECT_EQ(801, g_display.surfaceClientW);
    EXPECT_EQ(568, g_display.surfaceClientH);
}

// The limit is exclusive: at 39999 ms the emblem is still drawn, at 40000 ms it is gone.
TEST_F(RenderFrameTest, TheEmblemShowsDuringTheFirst40SecondsOnly) {
    RenderFrame();
    EXPECT_NE(qRgb(0, 0, 0), pixel(kEmblemRingX, kEmblemRowY));
    loop().clock().advance(39999);
    RenderFrame();
    EXPECT_NE(qRgb(0, 0, 0), pixel(kEmblemRingX, kEmblemRowY));
    loop().clock().advance(1);
    RenderFrame();
    EXPECT_EQ(qRgb(0, 0, 0), pixel(kEmblemRingX, kEmblemRowY));
}

// With the left edge at 100 the emblem starts at x = 373, so the ring's old column 281 lies
// outside it and the ring is found at 381.
TEST_F(RenderFrameTest, TheEmblemFollowsTheWaveformAreasLeftEdge) {
    g_drives.ScreenLeft = 100;
    RenderFrame();
    EXPECT_EQ(qRgb(0, 0, 0), pixel(kEmblemRingX, kEmblemRowY));
    EXPECT_NE(qRgb(0, 0, 0), pixel(kEmblemRingX + 100, kEmblemRowY));
}

TEST_F(RenderFrameTest, TheWholeBackBufferIsClearedInTheBackgroundColour) {
    g_settings.background = 1;
    loop().clock().advance(40000);
    RenderFrame();
    // Beside the picture, inside a grid cell that nothing is drawn in, and the last corner.
    for (QPoint p : {QPoint(810, 10), QPoint(612, 137), QPoint(819, 594)}) EXPECT_EQ(qRgb(255, 255, 255), pixel(p.x(), p.y()));
    g_settings.background = 0;
    RenderFrame();
    EXPECT_EQ(qRgb(0, 0, 0), pixel(819, 594));
}

// The emblem is chosen by the background value, 0 or 1. Pixel (8, 125) of the emblem image is the
// ring point of the picture, as 281 - 273 = 8 and 237 - 112 = 125.
TEST_F(RenderFrameTest, TheWhiteBackgroundHasItsOwnEmblem) {
    g_settings.background = 1;
    RenderFrame();
    const QRgb onWhite = pixel(kEmblemRingX, kEmblemRowY);
    EXPECT_EQ(g_surfaces.logo[1].pixel(8, 125), onWhite);
    EXPECT_NE(g_surfaces.logo[0].pixel(8, 125), onWhite);
}

TEST_F(RenderFrameTest, TheHoveredElementGetsTheBandArrowsButNoHintOfItsOwn) {
    loop().clock().advance(40000);
    g_display.hoverActive = 1;
    // The band starts 3 pixels left of the box and keeps its width, so it covers x 197 to 261; 196
    // and 262 must stay black. The arrows take 197 to 207 and 251 to 261, and the probes at 202
    // and 256 fall inside them.
    g_display.hoverElement = 59;  // factor box: x 200, y 24, 65 x 17, arrowed
    g_display.hintText = "unchanged";
    RenderFrame();
    EXPECT_STREQ("unchanged", g_display.hintText);
    const QImage& b = g_surfaces.presented;
    // Band from x' = 197 over 65 pixels; arrows 11 pixels wide (2 x 17 / 3) at both ends.
    const QRgb band = b.pixel(197 + 32, 24 + 8);
    EXPECT_GT(qBlue(band), qRed(band));
    EXPECT_EQ(qRgb(0, 0, 0), b.pixel(196, 24 + 8));
    EXPECT_EQ(qRgb(0, 0, 0), b.pixel(197 + 65, 24 + 8));
    EXPECT_NE(b.pixel(197 + 5, 24 + 8), band);       // inside the left arrow
    EXPECT_NE(b.pixel(197 + 65 - 6, 24 + 8), band);  // inside the right arrow
}

// Pairs a screen element with the index of the text expected as its hint when the pointer is over
// it.
struct HoverHintCase {
    int element;
    int entry;
};
// Lets a failing case name its element instead of printing raw bytes.
std::ostream& operator<<(std::ostream& os, const HoverHintCase& c) { return os << "element " << c.element; }

class HoverHints : public RenderFrameTest, public ::testing::WithParamInterface<HoverHintCase> {};

TEST_P(HoverHints, HoveringAnElementShowsItsHint) {
    g_display.hoverActive = 1;
    g_display.hoverElement = GetParam().element;
    RenderFrame();
    EXPECT_STREQ(TextIn(kEnglish, GetParam().entry), g_display.hintText);
}

// Elements 41 to 48 are the zero-line markers of channels 1 to 8 and 49 to 56 their trigger
// markers. Each group shares one text, so its first and last elements stand for the rest.
INSTANTIATE_TEST_SUITE_P(Elements, HoverHints,
                         ::testing::Values(HoverHintCase{41, 69}, HoverHintCase{48, 69}, HoverHintCase{49, 70},
                                           HoverHintCase{56, 70}, HoverHintCase{34, 72}, HoverHintCase{35, 73},
                                           HoverHintCase{69, 74}, HoverHintCase{37, 75}, HoverHintCase{36, 76}));

TEST_F(RenderFrameTest, AnActiveDragHandleKeepsTheHint) {
    // Element 34 would otherwise bring up text 72, as the cases above show; the active handle
    // suppresses that.
    ScreenElementTable[69].state = 1;
    g_display.hoverActive = 1;
    g_display.hoverElement = 34;
    g_display.hintText = "unchanged";
    RenderFrame();
    EXPECT_STREQ("unchanged", g_display.hintText);
}

TEST_F(RenderFrameTest, AnElementWithoutHighlightGetsNoBand) {
    loop().clock().advance(40000);
    g_display.hoverActive = 1;
    // The line itself runs at y = 450, so the probe three rows above it can only change colour if
    // a band is painted.
    g_display.hoverElement = 36;  // horizontal line 1: state 3, highlight off
    RenderFrame();
    EXPECT_EQ(qRgb(0, 0, 0), pixel(410, 447));  // inside the box (y 445 to 454), beside the line
}

// The two buffers change places when a frame is presented. After the second frame the back buffer
// therefore holds the first one, and code must not expect to find the latest picture there.
TEST_F(RenderFrameTest, PresentingHandsTheComposedFrameOverAndComposesTheNextInTheOtherBuffer) {
    loop().clock().advance(40000);
    g_settings.background = 1;
    RenderFrame();
    ASSERT_EQ(1, counter.frames);
    ASSERT_EQ(QSize(820, 595), g_surfaces.presented.size());
    EXPECT_EQ(qRgb(255, 255, 255), pixel(800, 500));
    g_settings.background = 0;
    RenderFrame();
    EXPECT_EQ(qRgb(0, 0, 0), pixel(800, 500));
    EXPECT_EQ(qRgb(255, 255, 255), g_surfaces.backBuffer.pixel(800, 500));  // the frame before
    EXPECT_EQ(QSize(820, 595), g_surfaces.backBuffer.size());
}

TEST_F(RenderFrameTest, AFrameThatIsNotPresentedStaysInTheBackBuffer) {
    loop().clock().advance(40000);
    // 40 x 40 is too small to be presented, yet the frame is still composed: the back buffer turns
    // white while nothing has reached the presented image.
    window.setClient({0, 0, 40, 40});
    g_settings.background = 1;
    RenderFrame();
    EXPECT_TRUE(g_surfaces.presented.isNull());
    EXPECT_EQ(qRgb(255, 255, 255), g_surfaces.backBuffer.pixel(800, 500));
}

struct ClientCase {
    int width, height;
    bool presented;
};
std::ostream& operator<<(std::ostream& os, const ClientCase& c) { return os << c.width << " x " << c.height; }

// Width and height are tested separately: 49 x 568 fails by its width, 801 x 49 by its height, and
// 50 x 50 is the smallest area that gets a frame.
class TinyClientArea : public RenderFrameTest, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(TinyClientArea, ShowsNothingBelow50Pixels) {
    window.setClient({0, 0, GetParam().width, GetParam().height});
    RenderFrame();
    EXPECT_EQ(GetParam().presented ? 1 : 0, counter.frames);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyClientArea,
                         ::testing::Values(ClientCase{49, 568, false}, ClientCase{801, 49, false},
                                           ClientCase{50, 50, true}, ClientCase{0, 0, false}));

// 33 frames of 30 ms make 990 ms, so the second is not over yet. The 34th arrives at 1020 ms, is
// counted itself, publishes 34 and sets the running count back to 0.
TEST_F(RenderFrameTest, FramesAreCountedPerSecond) {
    g_display.lastSecondTick = loop().now();
    for (int i = 0; i < 33; ++i) {
        loop().clock().advance(30);
        RenderFrame();
    }
    EXPECT_EQ(0, g_display.framesPerSecond);  // 990 ms
    loop().clock().advance(30);
    RenderFrame();
    EXPECT_EQ(34, g_display.framesPerSecond);
    EXPECT_EQ(0, g_display.frameCount);
}

TEST_F(RenderFrameTest, AFrameThatShowsNothingNewIsNeitherPaintedNorPresented) {
    storeRelaxed(g_drives.StartupStage, 3);  // no start-up animation
    // Sixty seconds after the start neither emblem nor caption is due, so nothing in the picture
    // changes merely because time passes.
    g_display.startTick = loop().now() - 60000;
    RenderFrame();
    ASSERT_EQ(1, counter.frames);
    // A deep copy, so the later comparison would notice pixels changed in place.
    const QImage shown = g_surfaces.presented.copy();
    // Written behind the renderer's back: the green survives only if the five following calls skip
    // painting altogether, not just presenting.
    g_surfaces.backBuffer.fill(Qt::green);  // a frame painted now would cover this
    for (int i = 0; i < 5; ++i) RenderFrame();
    EXPECT_EQ(1, counter.frames);
    EXPECT_EQ(qRgb(0, 255, 0), g_surfaces.backBuffer.pixel(400, 250));
    EXPECT_EQ(shown, g_surfaces.presented);

    g_settings.background = 1;  // something to show: painted from scratch and presented
    RenderFrame();
    EXPECT_EQ(2, counter.frames);
    EXPECT_EQ(qRgb(255, 255, 255), g_surfaces.presented.pixel(1, 1));
    g_settings.background = 0;
}

TEST_F(RenderFrameTest, TheEmblemsEndIsPresented) {
    storeRelaxed(g_drives.StartupStage, 3);
    // The clock stands at 39970 ms since the start. The second frame is skipped as unchanged, and
    // 30 ms later the emblem's time is up. No setting changes at that moment, so the check for
    // something new must also take the elapsed time into account.
    g_display.startTick = loop().now() - (40000 - 30);
    RenderFrame();
    RenderFrame();
    ASSERT_EQ(1, counter.frames);
    EXPECT_NE(qRgb(0, 0, 0), pixel(kEmblemRingX, kEmblemRowY));
    loop().clock().advance(30);
    RenderFrame();
    EXPECT_EQ(2, counter.frames);
    EXPECT_EQ(qRgb(0, 0, 0), pixel(kEmblemRingX, kEmblemRowY));
}

// Releasing frees the back buffer but leaves the presented image, which the view paints from.
TEST_F(RenderFrameTest, ReleasingTwiceIsHarmlessAndTheScreenKeepsItsPicture) {
    RenderFrame();
    ReleaseSurfaces();
    ReleaseSurfaces();
    EXPECT_TRUE(g_surfaces.backBuffer.isNull());
    EXPECT_FALSE(g_surfaces.presented.isNull());
}

// A frame without surfaces paints nothing and only raises the recreateSurfaces flag. The surfaces
// come from the separate recreateSurfaces call, and the frame after it is presented again.
TEST_F(RenderFrameTest, AFrameWithoutSurfacesAsksForThemAndTheRendererMakesThem) {
    ReleaseSurfaces();
    counter.frames = 0;
    pictureRenderer().renderFrame();
    EXPECT_EQ(0, counter.frames);
    EXPECT_EQ(1, g_display.recreateSurfaces);
    pictureRenderer().recreateSurfaces();
    EXPECT_TRUE(g_surfaces.created);
    pictureRenderer().renderFrame();
    EXPECT_EQ(1, counter.frames);
}

TEST_F(RenderFrameTest, TheViewPaintsThePictureStretchedIntoItsRectangle) {
    // The presented buffer: red left of x = 401, blue from there to 800, green beyond the picture.
    QImage presented(820, 595, QImage::Format_RGB32);
    presented.fill(qRgb(0, 255, 0));
    for (int y = 0; y < 501; ++y)
        for (int x = 0; x < 801; ++x) presented.setPixel(x, y, x < 401 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    // Put in place directly, without RenderFrame, so that only the view's own painting is tested.
    g_surfaces.presented = presented;
    CNorviOscillographView view;
    // Exactly twice 801 x 501, so view column x shows picture column x / 2: 780 gives 390, which
    // is red, and 830 gives 415, which is blue. The last corner gives (800, 500); green there
    // would mean that more than the picture was stretched.
    view.resize(1602, 1002);
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(QSize(1602, 1002), shown.size());
    EXPECT_EQ(qRgb(255, 0, 0), shown.pixel(780, 500));
    EXPECT_EQ(qRgb(0, 0, 255), shown.pixel(830, 500));
    EXPECT_EQ(qRgb(0, 0, 255), shown.pixel(1601, 1001));
}

}  // namespace
