// The spectrum on the picture, composed off-screen and read back: a channel whose
// spectrum is on is drawn faded, its bars stand along the bottom in its full colour, the
// peak marker sits below them, and while the period read-out runs vertical line 1 is
// not drawn.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/gui/gui_fixture.h"
#include "common/relaxed.h"
#include "core/commands/command_table.h"
#include "core/display/panel_values.h"
#include "core/display/spectrum.h"
#include "core/display/trace_points.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/spectrum_periods.h"
#include "gui/picture/render_frame.h"
#include "gui/picture/surfaces.h"

namespace {

using gui_testing::FixedWindow;
using gui_testing::GuiTest;
using gui_testing::loop;
using namespace norvi;

constexpr QRgb kCh1 = qRgb(255, 0, 255);
constexpr QRgb kCh1Faded = qRgb(80, 0, 80);
constexpr QRgb kVertical1 = qRgb(150, 0, 150);
constexpr uint32_t kEnd = 10000;

class SpectrumPixels : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        g_trace = {};
        g_panelShown = {};
        mainFrameHandle = &window;
        ASSERT_EQ(1, CreateSurfaces(&window));
        g_display.startTick = loop().now();
        loop().clock().advance(40000);  // no emblem and no caption
        storeRelaxed(g_drives.StartupStage, 3);
        BuildSineTable();
        T_ssDrives_& r = g_drives;
        r.ChannelCount = 2;
        r.RunFlags = 1;
        r.DipNumber[0] = 1600;
        r.TimeSizeAdj = r.TimeSizeOnLock = 32;
        r.ChDisplayEnStatusFormMcu = 0x1;
        r.ChannelShown[0] = 1;
        r.ChannelShown[1] = 0;
        r.ChannelOffset[0] = 50;  // y = 400 - level
        r.TriggerX = 50;
        g_display.vCursor2X = 750;
        for (int c = 0; c < 2; ++c) r.FollowPos[c] = r.PointComData[c] = kEnd;
        // Levels 150 +- 10 with a period of 40 samples: the trace runs around y = 250.
        for (uint32_t p = kEnd - 1700; p < kEnd; ++p)
            r.Ring[0][p] = uint8_t(152 + std::lround(10 * std::sin(2 * M_PI * double(p) / 40)));
        ASSERT_TRUE(runCommand(32866));  // Spectrum > CH1
        ASSERT_EQ(1, g_settings.spectrumOn[0]);
    }
    void TearDown() override {
        std::memset(g_drives.Ring[0] + kEnd - 1700, 0, 1700);
        g_trace = {};
        GuiTest::TearDown();
    }
    QRgb pixel(int x, int y) const { return g_surfaces.presented.pixel(x, y); }
    int count(QRgb colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += pixel(x, y) == colour;
        return n;
    }
    // The bin of the largest magnitude (the first of equals).
    static int peakBin(int c) {
        int best = 0;
        for (int j = 1; j < g_spectrum.spectrumBins[c]; ++j)
            if (g_spectrum.spectrumMagnitude[c][j] > g_spectrum.spectrumMagnitude[c][best]) best = j;
        return best;
    }

    FixedWindow window;
};

TEST_F(SpectrumPixels, ASpectrumOnChannelShowsBarsInItsColourAlongTheBottomAndAFadedTrace) {
    RenderFrame();
    const int k = g_spectrum.spectrumBins[0];
    ASSERT_GT(k, 200);
    EXPECT_EQ(0, g_spectrum.spectrumBins[1]);  // hidden: no points, no bars
    for (int j = 0; j < k; ++j) EXPECT_EQ(kCh1, pixel(SpectrumBarX(0, j, k), 490)) << "bar " << j;

    const int peak = peakBin(0);
    EXPECT_EQ(40, g_spectrum.spectrumPeriod[0][peak]);
    const int x = SpectrumBarX(0, peak, k);
    const int top = 490 - g_spectrum.spectrumMagnitude[0][peak];
    ASSERT_GT(top, 300);
    EXPECT_EQ(kCh1, pixel(x, top));
    EXPECT_NE(kCh1, pixel(x, top - 1));
    for (int y = top; y <= 490; ++y) EXPECT_EQ(kCh1, pixel(x, y)) << y;

    // The trace itself in the faded colour; nothing of the full colour above the bars.
    EXPECT_GT(count(kCh1Faded, 0, 230, 800, 270), 800);
    EXPECT_EQ(0, count(kCh1, 0, 0, 800, top - 1));
}

TEST_F(SpectrumPixels, ThePeakMarkerGlidesBelowTheBarsAndLine1Goes) {
    g_display.spectrumMarkerX = 400;
    RenderFrame();
    EXPECT_GT(count(kVertical1, 50, 0, 50, 500), 300);  // the read-out starts with this frame
    EXPECT_NE(0, g_spectrumPeriods.spectrumPeriodPx);
    EXPECT_EQ(400, g_display.vCursor2X);  // handed over to the middle
    const int k = g_spectrum.spectrumBins[0];
    const int peakX = SpectrumBarX(0, peakBin(0), k);
    const int markerX = g_display.spectrumMarkerX;
    EXPECT_EQ(400 + (peakX > 400 ? 1 : -1) * std::max(1, std::abs(peakX - 400) / 5), markerX);
    // 5 pixels wide, from row 500 up to row 494.
    for (int dx = -2; dx <= 2; ++dx) {
        EXPECT_EQ(kCh1, pixel(markerX + dx, 494)) << dx;
        EXPECT_EQ(kCh1, pixel(markerX + dx, 500)) << dx;
    }
    EXPECT_NE(kCh1, pixel(markerX, 493));
    EXPECT_NE(kCh1, pixel(markerX + 3, 497));
    EXPECT_NE(kCh1, pixel(markerX - 3, 497));

    RenderFrame();
    EXPECT_EQ(0, count(kVertical1, 50, 0, 50, 500));  // hidden while the spectrum gives the period
    EXPECT_EQ(0, ScreenElementTable[kVertical1Element].state & 1);
}

TEST_F(SpectrumPixels, BarsTakeTheLineWidth) {
    g_settings.lineWidth = 3;
    RenderFrame();
    const int k = g_spectrum.spectrumBins[0];
    const int peak = peakBin(0);
    const int x = SpectrumBarX(0, peak, k);
    const int top = 490 - g_spectrum.spectrumMagnitude[0][peak];
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(kCh1, pixel(x + dx, top + 1)) << dx;
}

TEST_F(SpectrumPixels, TurningTheSpectrumOffBringsTheFullColourTraceBack) {
    ASSERT_TRUE(runCommand(32866));
    RenderFrame();
    EXPECT_EQ(0, g_spectrum.spectrumBins[0]);
    EXPECT_EQ(0, count(kCh1Faded, 0, 230, 800, 270));
    EXPECT_GT(count(kCh1, 0, 230, 800, 270), 800);
    EXPECT_EQ(0, count(kCh1, 0, 480, 800, 490));
}

}  // namespace
