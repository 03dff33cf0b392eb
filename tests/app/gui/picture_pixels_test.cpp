// The picture itself, composed off-screen and read back pixel by pixel: traces at the y
// their samples give, inversion, digital lanes, the differential trace and ring marks,
// grid and lines, markers, legend box, read-out texts, test-mode line, diagnostic overlay,
// start-up caption and animation.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>

#include "app/gui/gui_fixture.h"
#include "common/relaxed.h"
#include "core/display/panel_values.h"
#include "core/display/trace_points.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/recorded_frames.h"
#include "core/state/spectrum_periods.h"
#include "gui/picture/render_frame.h"
#include "gui/picture/surfaces.h"

namespace {

using gui_testing::FixedWindow;
using gui_testing::GuiTest;
using gui_testing::loop;
using namespace norvi;

constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kCh1 = qRgb(255, 0, 255);
constexpr QRgb kCh2 = qRgb(0, 255, 255);
constexpr QRgb kCh8 = qRgb(128, 0, 128);
constexpr QRgb kGrid = qRgb(60, 60, 60);

class PicturePixels : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        resetPicture();
        mainFrameHandle = &window;
        ASSERT_EQ(1, CreateSurfaces(&window));
        g_display.startTick = loop().now();
        loop().clock().advance(40000);  // no emblem and no caption
        storeRelaxed(g_drives.StartupStage, 3);
        g_drives.ChannelCount = 2;
        g_drives.DipNumber[0] = 1600;
        g_drives.TimeSizeAdj = 32;
        g_drives.TimeSizeOnLock = 32;
        for (int c = 0; c < 2; ++c) {
            clearRing(c);
            g_drives.FollowPos[c] = 10000;
            g_drives.PointComData[c] = 10000;
        }
    }
    void TearDown() override {
        for (int c = 0; c < 8; ++c) clearRing(c);
        resetPicture();
        GuiTest::TearDown();
    }
    static void resetPicture() {
        g_trace = {};
        g_readout = {};
        g_markerDrag = {};
        g_panelShown = {};
        g_spectrumPeriods = {};
        g_recordedFrames.captureTarget = 0;
    }
    static void clearRing(int c) { std::memset(g_drives.Ring[c], 0, sizeof g_drives.Ring[c]); }
    // The 1600 samples before position 10000, the window the channel follows.
    static void fillWindow(int c, uint8_t code) { std::memset(g_drives.Ring[c] + 10000 - 1700, code, 1700); }

    QRgb pixel(int x, int y) const { return g_surfaces.presented.pixel(x, y); }
    // Pixels of colour inside the rectangle.
    int count(QRgb colour, QRect r) const {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += pixel(x, y) == colour;
        return n;
    }
    // The run of colour along row y from x on.
    int runFrom(int x, int y, QRgb colour) const {
        int n = 0;
        while (x + n < 820 && pixel(x + n, y) == colour) ++n;
        return n;
    }

    FixedWindow window;
};

TEST_F(PicturePixels, AnAnalogueTraceLiesWhereItsLevelsPutIt) {
    g_drives.ChDisplayEnStatusFormMcu = 0x1;
    // Levels 100 then, for the newer half of the window, 150.
    fillWindow(0, 102);
    std::memset(g_drives.Ring[0] + 10000 - 800, 152, 800);
    RenderFrame();
    // 1 pixel per level below the line of offset 125: y = 250 - level.
    EXPECT_EQ(kCh1, pixel(210, 150));
    EXPECT_EQ(kBlack, pixel(210, 149));
    EXPECT_EQ(kBlack, pixel(210, 151));
    EXPECT_EQ(kCh1, pixel(610, 100));
    EXPECT_NE(kCh1, pixel(610, 150));
    // Point 802, the first of the newer half, lies at x 400: the step joins both levels there.
    for (int y = 101; y < 150; ++y) EXPECT_EQ(kCh1, pixel(400, y)) << y;
    // Channel 2 delivers nothing: flat at twice its offset.
    EXPECT_EQ(kCh2, pixel(210, 250));
    EXPECT_EQ(kCh2, pixel(612, 250));
}

TEST_F(PicturePixels, AnInvertedOnePixelPerLevelChannelIsDrawnAsWhenNotInverted) {
    g_drives.ChDisplayEnStatusFormMcu = 0x1;
    for (int p = 10000 - 1700; p < 10000; ++p) g_drives.Ring[0][p] = uint8_t(40 + p % 120);
    RenderFrame();
    const QImage plain = g_surfaces.presented.copy(25, 0, 776, 501);
    g_display.invert[0] = 1;
    RenderFrame();
    // Only the zero-line marker at the left edge goes (an inverted channel has none).
    EXPECT_EQ(plain, g_surfaces.presented.copy(25, 0, 776, 501));
    EXPECT_EQ(0, count(kCh1, QRect(0, 242, 20, 17)));
}

TEST_F(PicturePixels, AnInvertedTwoPixelPerLevelChannelIsMirrored) {
    g_drives.ChDisplayEnStatusFormMcu = 0x1;
    g_drives.LevelScaleMask = 0x1;
    fillWindow(0, 102);  // level 100
    RenderFrame();
    EXPECT_EQ(kCh1, pixel(210, 300));  // 500 - 2 x 100
    g_display.invert[0] = 1;
    RenderFrame();
    EXPECT_EQ(kCh1, pixel(210, 200));  // 2 x 100
    EXPECT_NE(kCh1, pixel(210, 300));
}

TEST_F(PicturePixels, DigitalLanesLieAtTheirLevelsAndTheNextChannelsLanes119Higher) {
    g_drives.ChDisplayEnStatusFormMcu = 0x3;
    g_drives.DigitalChannel[0] = 1;
    g_drives.DigitalChannel[1] = 1;
    fillWindow(0, 1 + 0b0000101);  // lanes 1 and 3 high
    fillWindow(1, 1 + 0b0000001);
    RenderFrame();
    EXPECT_EQ(kCh1, pixel(310, 498 - 12));       // lane 1 high
    EXPECT_EQ(kBlack, pixel(310, 498));
    EXPECT_EQ(kCh1, pixel(310, 498 - 17));       // lane 2 low
    EXPECT_EQ(kCh1, pixel(310, 498 - 34 - 12));  // lane 3 high
    EXPECT_EQ(kCh1, pixel(310, 498 - 102));      // lane 7 low
    EXPECT_EQ(kCh2, pixel(310, 498 - 119 - 12));  // channel 2, lane 1 high
    EXPECT_EQ(kCh2, pixel(310, 498 - 119 - 17));
    // Their labels at the left edge, in the labels' colour.
    const QRgb label = qRgb(130, 170, 210);
    EXPECT_GT(count(label, QRect(0, 485, 20, 15)), 5);      // "A1"
    EXPECT_GT(count(label, QRect(0, 485 - 119, 20, 15)), 5);  // "A1" of channel 2
    // No zero-line or trigger markers for digital channels.
    EXPECT_EQ(0, ScreenElementTable[41].state & 1);
    EXPECT_EQ(0, ScreenElementTable[42].state & 1);
}

TEST_F(PicturePixels, TheZeroLineMarkerOfChannel8Is13PixelsLongAndThatOfChannel1Is20) {
    g_drives.ChannelCount = 8;
    g_drives.ChannelShown[7] = -1;
    g_drives.ChannelOffset[7] = 50;   // marker at y = 392, centre line 400
    g_drives.ChannelOffset[0] = 100;  // marker at y = 292, centre line 300
    RenderFrame();
    for (int y : {399, 400, 401}) EXPECT_EQ(13, runFrom(0, y, kCh8)) << y;
    EXPECT_NE(kCh8, pixel(5, 398));
    EXPECT_NE(kCh8, pixel(5, 402));
    for (int y : {299, 300, 301}) EXPECT_EQ(20, runFrom(0, y, kCh1)) << y;
    EXPECT_EQ(392, ScreenElementTable[48].y);
    EXPECT_EQ(1, ScreenElementTable[48].state & 1);
}

TEST_F(PicturePixels, AHeldTriggerMarkerHasItsChevronsInTheMiddle) {
    g_drives.TriggerEnable[0] = 1;
    g_drives.TriggerLevel[0] = 151;  // marker at (35, 192), centre line 200
    RenderFrame();
    EXPECT_EQ(35, ScreenElementTable[49].x);
    EXPECT_EQ(192, ScreenElementTable[49].y);
    EXPECT_NE(kCh1, pixel(37, 200));    // between the outer chevron ">" and the strokes
    EXPECT_EQ(kCh1, pixel(46, 200));    // inner stroke x + 9 .. x + 14
    g_markerDrag.dragTrigger[0] = 1;
    RenderFrame();
    EXPECT_EQ(kCh1, pixel(37, 200));    // outer stroke x .. x + 7
}

TEST_F(PicturePixels, TheGridTicksAndMeasurementLinesHaveTheirColours) {
    RenderFrame();
    EXPECT_EQ(kGrid, pixel(310, 100));
    EXPECT_EQ(kGrid, pixel(300, 310));
    EXPECT_EQ(kGrid, pixel(5, 248));   // a tick across the horizontal centre line, 5 long
    EXPECT_EQ(kGrid, pixel(5, 252));
    EXPECT_EQ(kBlack, pixel(5, 253));
    EXPECT_EQ(kGrid, pixel(398, 5));   // a tick across the vertical centre line
    EXPECT_EQ(kGrid, pixel(402, 5));
    EXPECT_EQ(kBlack, pixel(403, 5));
    EXPECT_EQ(qRgb(100, 150, 0), pixel(310, 450));  // horizontal line 1, solid
    EXPECT_EQ(qRgb(0, 150, 150), pixel(5, 50));     // horizontal line 2, dashed: on
    EXPECT_NE(qRgb(0, 150, 150), pixel(20, 50));    // ... and off (18 on, 6 off)
    EXPECT_EQ(qRgb(150, 0, 150), pixel(50, 5));     // vertical line 1, dashed
    EXPECT_EQ(qRgb(0, 0, 255), pixel(750, 320));    // vertical line 2, solid
    g_settings.background = 1;
    RenderFrame();
    EXPECT_EQ(qRgb(195, 195, 195), pixel(310, 100));
}

TEST_F(PicturePixels, TheSpectrumReadoutHidesVerticalLine1) {
    g_spectrumPeriods.spectrumPeriodPx = 40;
    RenderFrame();
    EXPECT_EQ(kGrid, pixel(50, 5));  // the grid without the line over it
    EXPECT_EQ(qRgb(0, 0, 255), pixel(750, 320));
}

TEST_F(PicturePixels, TheDifferentialTraceLiesAtAMinusBAroundTheCentre) {
    g_drives.ChDisplayEnStatusFormMcu = 0x3;
    g_drives.DiffOn = 1;
    fillWindow(0, 102);  // level 100
    fillWindow(1, 52);   // level 50
    RenderFrame();
    EXPECT_EQ(qRgb(255, 190, 236), pixel(310, 300));
    EXPECT_EQ(kCh1, pixel(310, 150));
    EXPECT_EQ(kCh2, pixel(310, 200));
    g_drives.ChDisplayEnStatusFormMcu = 0x1;  // B delivers nothing: no differential trace
    RenderFrame();
    EXPECT_NE(qRgb(255, 190, 236), pixel(310, 300));
}

TEST_F(PicturePixels, RingMarksOfThePausedCurrentChannelAreDashedLines) {
    g_drives.ChDisplayEnStatusFormMcu = 0x1;
    g_drives.RunFlags = 0;
    fillWindow(0, 102);
    RenderFrame();
    ASSERT_EQ(0, count(qRgb(40, 130, 60), QRect(0, 0, 801, 501)));
    // Point 801 of the 1600-sample window sits at x 400; its sample is 10000 - 2 + 801 - 1600.
    g_drives.RingMark1[0] = 10000 - 2 + 801 - 1600;
    g_drives.RingMark2 = 10000 - 2 + 1201 - 1600;
    RenderFrame();
    EXPECT_EQ(qRgb(40, 130, 60), pixel(400, 2));
    EXPECT_EQ(qRgb(80, 55, 65), pixel(600, 80));
    EXPECT_NE(qRgb(80, 55, 65), pixel(600, 70));  // mark 2 runs from 75 to 425
    EXPECT_FALSE(g_trace.mark1Pending);
}

TEST_F(PicturePixels, TheVoltsReadoutIsTheTextOfItsValueInTheChannelsColour) {
    RenderFrame();  // 100 mV per division over 8 divisions: "0.8 v" at (70, 34)
    QImage expected(820, 595, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter p(&expected);
        QFont font;
        font.setPixelSize(13);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(QColor(255, 0, 255));
        p.drawText(QPoint(70, 34 + QFontMetrics(font).ascent()), "0.8 v");
    }
    const QRect box(70, 34, 60, 15);  // above horizontal line 2 at y 50
    EXPECT_GT(count(kCh1, box), 10);
    // The text's pixels and only they are in its colour (the grid runs behind it).
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ASSERT_EQ(expected.pixel(x, y) == kCh1, pixel(x, y) == kCh1) << x << ", " << y;
    EXPECT_EQ(1, ScreenElementTable[58].state & 1);
    EXPECT_EQ(34, ScreenElementTable[58].y);
}

TEST_F(PicturePixels, ALegendBoxDraggedPastTheEdgesComesBackInside) {
    g_settings.legendShown = 1;
    ScreenElementTable[17].x = 790;
    ScreenElementTable[17].y = 495;
    RenderFrame();
    EXPECT_EQ(800 - 36, ScreenElementTable[17].x);
    EXPECT_EQ(500 - 17, ScreenElementTable[17].y);
    EXPECT_EQ(32, ScreenElementTable[17].height);  // two lines: both channels shown
    EXPECT_GT(count(kCh1, QRect(764, 483, 36, 16)), 5);  // "CH1: "
}

TEST_F(PicturePixels, TheValueBoxHasALinePerShownAnalogueChannel) {
    g_drives.ValueBoxOn = 1;
    g_drives.ChDisplayEnStatusFormMcu = 0x1;
    fillWindow(0, 52);
    RenderFrame();
    const ScreenElement& box = ScreenElementTable[38];
    EXPECT_EQ(16 * 2 + 2, box.height);
    EXPECT_GT(count(kCh1, QRect(box.x, box.y, 50, 16)), 5);
    EXPECT_GT(count(kCh2, QRect(box.x, box.y + 16, 50, 16)), 5);
    g_drives.ChannelShown[1] = 0;
    RenderFrame();
    EXPECT_EQ(16 + 2, box.height);
    EXPECT_EQ(0, ScreenElementTable[42].state & 1);  // hidden: its markers go
    EXPECT_EQ(0, ScreenElementTable[50].state & 1);
}

TEST_F(PicturePixels, TheTestModeLineAndTheOverlayAreInTheirColour) {
    const QRgb green = qRgb(112, 176, 96);
    RenderFrame();
    EXPECT_EQ(0, count(green, QRect(0, 0, 801, 501)));
    g_display.testMode = 1;
    RenderFrame();
    EXPECT_GT(count(green, QRect(85, 480, 300, 16)), 20);
    g_drives.DiagFlags = 3;
    RenderFrame();
    EXPECT_GT(count(green, QRect(25, 5, 100, 16)), 20);  // "DipNumber: 1600"
}

TEST_F(PicturePixels, TheCaptionShowsDuringTheFirst40SecondsAndTheAnimationUntilStartUpEnds) {
    const QRgb caption = qRgb(70, 70, 70);
    const QRgb animation = qRgb(150, 150, 150);
    g_display.startTick = loop().now() - 1000;
    storeRelaxed(g_drives.StartupStage, 2);
    RenderFrame();
    EXPECT_GT(count(caption, QRect(435, 460, 80, 30)), 20);  // "www"
    EXPECT_EQ(1, g_readout.animationStep);
    EXPECT_GT(count(animation, QRect(30, 70, 80, 30)), 10);  // ">> >>" at 20 + 10
    g_drives.DiagFlags = 1;  // diagnostic mode hides the caption
    RenderFrame();
    EXPECT_EQ(0, count(caption, QRect(435, 460, 80, 30)));
    EXPECT_EQ(2, g_readout.animationStep);
    storeRelaxed(g_drives.StartupStage, 3);
    RenderFrame();
    EXPECT_EQ(2, g_readout.animationStep);
    EXPECT_EQ(0, count(animation, QRect(0, 70, 801, 30)));
}

TEST_F(PicturePixels, WhilePausedThePointerRingPositionIsKept) {
    g_drives.ChDisplayEnStatusFormMcu = 0x1;
    g_drives.RunFlags = 0;
    g_display.pointerX = 400;
    RenderFrame();
    // Window 1600 points at zoom 100: half of it lies right of the pointer.
    EXPECT_EQ(10000u - 800u, g_readout.pointerRingPos);
}

}  // namespace
