// The period spectrum: the sine rows, the bins of a trace against sums worked out by
// hand and against the correlation written out term by term, the peak of a pure sine,
// the shortest trace with bars, reading the current channel's bars (the period under
// vertical line 2, the gliding marker, the hand-over to the frequency read-out and to
// vertical line 1), and the Spectrum menu's command.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "app/core/picture_fixture.h"
#include "core/commands/command_table.h"
#include "core/display/spectrum.h"
#include "core/display/trace_points.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/spectrum_periods.h"

using core_testing::PictureTest;
using namespace norvi;

namespace {

class Spectrum : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        BuildSineTable();
        g_drives.ChannelCount = 2;
        g_drives.CurrentChannel = 0;
    }
    static void setTrace(int c, const std::vector<int32_t>& points) {
        g_trace.tracePointCount[c] = int32_t(points.size());
        for (size_t i = 0; i < points.size(); ++i) g_trace.tracePoints[c][i] = points[i];
    }
    static std::vector<int32_t> bins(const int32_t (&values)[8][kSpectrumBinRoom], int c) {
        return {values[c], values[c] + g_spectrum.spectrumBins[c]};
    }
};

// Rows worked out from trunc(100 sin(j pi / (n div 2))) with pi = 3.14159274 (the float
// nearest pi, a little above it): a quarter period lands just past the top (99, not 100),
// and pi / 6 just past a half (50) while 5 pi / 6 falls just short of it (49).
TEST_F(Spectrum, SineRowsAreTheTruncatedSinesOfTheirPeriod) {
    const std::vector<std::vector<int32_t>> rows = {
        {0, 0},                                                  // n = 2
        {0, 0, 0},                                               // 3: sin(0), sin(pi), sin(2 pi)
        {0, 99, 0, -99},                                         // 4
        {0, 99, 0, -99, 0},                                      // 5: one longer than its period
        {0, 86, 86, 0, -86, -86},                                // 6
        {0, 70, 99, 70, 0, -70, -99, -70},                       // 8
        {0, 50, 86, 99, 86, 49, 0, -50, -86, -99, -86, -49},     // 12
    };
    for (const auto& row : rows) {
        const int n = int(row.size());
        for (int j = 0; j < n; ++j) EXPECT_EQ(row[size_t(j)], SineEntry(n, j)) << "n " << n << " j " << j;
    }
    EXPECT_EQ(0, SineEntry(1599, 1));    // 100 sin(pi / 799) = 0.39
    EXPECT_EQ(38, SineEntry(1599, 100));  // 100 sin(100 pi / 799) = 38.3
    EXPECT_EQ(99, SineEntry(1599, 400));  // just past the top
    EXPECT_EQ(0, SineEntry(1600, 5));     // no row
    EXPECT_EQ(0, SineEntry(8, 8));        // past the row
    EXPECT_EQ(0, SineEntry(1, 0));
}

// 17 points give M = 10 and periods 2..9. With points 10 i: d = 4 sums
// 99 (10 - 30 + 50 - 70) = -3960, |-3960 / 5| / 10 = 79; d = 5 (rows 0 99 0 -99 0 twice)
// 99 (10 - 30 + 60 - 80) = -3960; d = 6 and 7 (one period) 86 (10 + 20 - 40 - 50) = -5160
// -> 103; d = 8 and 9: 70 10 + 99 20 + 70 30 - 70 50 - 99 60 - 70 70 = -9560 -> 191;
// rows 2 and 3 hold zeros. The 7 last points take no part.
TEST_F(Spectrum, AShortTracesBinsAreTheHandWorkedSums) {
    g_settings.spectrumOn[0] = 1;
    setTrace(0, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 999, 999, 999, 999, 999, 999, 999});
    ComputeSpectrum();
    EXPECT_EQ(8, g_spectrum.spectrumBins[0]);
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9}), bins(g_spectrum.spectrumPeriod, 0));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 79, 79, 103, 103, 191, 191}), bins(g_spectrum.spectrumMagnitude, 0));
}

// The correlation written out as it reads: every term, in trace order, in 32 bits.
int32_t correlation(const int32_t* points, int32_t m, int32_t d) {
    uint32_t sum = 0;
    for (int32_t r = 0; r < m / d; ++r)
        for (int32_t k = 0; k < d; ++k) sum += uint32_t(points[r * d + k]) * uint32_t(SineEntry(d, k));
    return int32_t(sum);
}

struct TraceCase {
    const char* name;
    int points;
    int32_t low, high;  // values drawn evenly from low..high, seed 0
};
std::ostream& operator<<(std::ostream& os, const TraceCase& c) { return os << c.name; }

class SpectrumTerms : public Spectrum, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(SpectrumTerms, EveryBinIsTheCorrelationOfItsPeriod) {
    const TraceCase c = GetParam();
    std::mt19937 random(0);
    std::uniform_int_distribution<int32_t> value(c.low, c.high);
    std::vector<int32_t> points(size_t(c.points));
    for (int32_t& p : points) p = value(random);
    g_settings.spectrumOn[1] = 1;
    setTrace(1, points);
    ComputeSpectrum();
    const int32_t m = c.points - 7;
    int32_t j = 0;
    for (int32_t d = 2; d < m; d += d / 40 > 0 ? d / 40 : 1, ++j) {
        ASSERT_LT(j, g_spectrum.spectrumBins[1]);
        EXPECT_EQ(d, g_spectrum.spectrumPeriod[1][j]);
        EXPECT_EQ(std::abs(correlation(points.data(), m, d) / 5) / m, g_spectrum.spectrumMagnitude[1][j]) << "d " << d;
    }
    EXPECT_EQ(j, g_spectrum.spectrumBins[1]);
    EXPECT_EQ(0, g_spectrum.spectrumBins[0]);
}

INSTANTIATE_TEST_SUITE_P(Table, SpectrumTerms,
                         ::testing::Values(TraceCase{"AFullScreenOfPoints", 1602, -4, 504},
                                           TraceCase{"TheWholeRoom", 2000, 0, 500},
                                           TraceCase{"NearTheLimitOfTheFastSums", 1602, -10000, 10000},
                                           TraceCase{"SumsThatWrapIn32Bits", 1602, -2000000000, 2000000000},
                                           TraceCase{"AnOddLength", 333, 100, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Spectrum, PeriodsStepOneByOneTo40ThenByAFortieth) {
    g_settings.spectrumOn[0] = 1;
    setTrace(0, std::vector<int32_t>(1602, 250));
    ComputeSpectrum();
    const int32_t* period = g_spectrum.spectrumPeriod[0];
    EXPECT_EQ(2, period[0]);
    EXPECT_EQ(40, period[38]);
    EXPECT_EQ(41, period[39]);
    EXPECT_EQ(79, period[77]);
    EXPECT_EQ(80, period[78]);
    EXPECT_EQ(82, period[79]);
    EXPECT_EQ(120, period[98]);
    EXPECT_EQ(123, period[99]);
    const int32_t k = g_spectrum.spectrumBins[0];
    EXPECT_LT(period[k - 1], 1595);
    EXPECT_GE(period[k - 1] + period[k - 1] / 40, 1595);
}

TEST_F(Spectrum, APureSineOfPeriodDPeaksInTheBinOfD) {
    g_settings.spectrumOn[0] = 1;
    for (int period : {8, 36, 60, 120, 248}) {
        std::vector<int32_t> points(1602);
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = int32_t(250 + 100 * std::sin(2 * M_PI * double(i) / period));
        setTrace(0, points);
        ComputeSpectrum();
        int best = 0;
        for (int j = 1; j < g_spectrum.spectrumBins[0]; ++j)
            if (g_spectrum.spectrumMagnitude[0][j] > g_spectrum.spectrumMagnitude[0][best]) best = j;
        EXPECT_EQ(period, g_spectrum.spectrumPeriod[0][best]);
    }
}

struct ShortCase {
    int points;
    int bins;
};

TEST_F(Spectrum, ATraceOfFewerThan17PointsHasNoBars) {
    g_settings.spectrumOn[0] = 1;
    for (const ShortCase c : {ShortCase{0, 0}, ShortCase{1, 0}, ShortCase{16, 0}, ShortCase{17, 8}, ShortCase{18, 9}}) {
        setTrace(0, std::vector<int32_t>(size_t(c.points), 100));
        ComputeSpectrum();
        EXPECT_EQ(c.bins, g_spectrum.spectrumBins[0]) << c.points << " points";
    }
}

TEST_F(Spectrum, OnlyChannelsBelowTheCountWithTheirSpectrumOnHaveBins) {
    for (int c = 0; c < 8; ++c) setTrace(c, std::vector<int32_t>(100, 200));
    g_drives.ChannelCount = 3;
    g_settings.spectrumOn[0] = 2;  // bit 0 clear
    g_settings.spectrumOn[1] = 1;
    g_settings.spectrumOn[3] = 1;  // at the count
    g_spectrum.spectrumBins[3] = 50;  // from an earlier frame
    ComputeSpectrum();
    EXPECT_EQ(0, g_spectrum.spectrumBins[0]);
    EXPECT_GT(g_spectrum.spectrumBins[1], 0);
    EXPECT_EQ(0, g_spectrum.spectrumBins[2]);
    EXPECT_EQ(0, g_spectrum.spectrumBins[3]);
}

// Ten bars of channel 0: bar j at x = 79 (10 - j), so 790, 711, 632, 553, 474, 395, ...;
// periods 100 + 10 j over a trace of 1,600 points (half a pixel per point).
class SpectrumReadOff : public Spectrum {
protected:
    void SetUp() override {
        Spectrum::SetUp();
        g_spectrum.spectrumBins[0] = 10;
        for (int j = 0; j < 10; ++j) {
            g_spectrum.spectrumPeriod[0][j] = 100 + 10 * j;
            g_spectrum.spectrumMagnitude[0][j] = 10;
        }
        g_trace.tracePointCount[0] = 1600;
        g_display.cursorFlags = 1;
    }
};

TEST_F(SpectrumReadOff, BarsStandRightToLeftFromX790PlusTheChannel) {
    EXPECT_EQ(790, SpectrumBarX(0, 0, 10));
    EXPECT_EQ(711, SpectrumBarX(0, 1, 10));
    EXPECT_EQ(83, SpectrumBarX(4, 9, 10));
    EXPECT_EQ(797, SpectrumBarX(7, 0, 190));
    EXPECT_EQ(11, SpectrumBarX(7, 189, 190));  // 790 / 190 + 7
}

TEST_F(SpectrumReadOff, TheMarkerGlides78PixelsFrom400TowardThePeakAt790) {
    g_spectrum.spectrumMagnitude[0][0] = 50;
    g_display.vCursor2X = 600;  // over bar 3 (553..631)
    g_display.spectrumMarkerX = 400;  // over bar 5 (395..473)
    const SpectrumMarker first = ReadSpectrum();
    EXPECT_TRUE(first.shown);
    EXPECT_EQ(0, first.channel);
    EXPECT_EQ(478, first.x);
    EXPECT_EQ(478, g_display.spectrumMarkerX);
    EXPECT_EQ(130 * 800 / 1600, g_spectrumPeriods.spectrumPeriodPx);
    EXPECT_EQ(150 * 800 / 1600, g_spectrumPeriods.markerPeriodPx);  // the bar the marker stood on
    EXPECT_EQ(540, ReadSpectrum().x);  // 478 + 312 / 5
    EXPECT_EQ(590, ReadSpectrum().x);  // 540 + 250 / 5
}

TEST_F(SpectrumReadOff, TheMarkerMovesAtLeastAPixelAndStopsAtThePeak) {
    g_spectrum.spectrumMagnitude[0][0] = 50;
    g_display.vCursor2X = 600;
    g_display.spectrumMarkerX = 788;
    EXPECT_EQ(789, ReadSpectrum().x);
    EXPECT_EQ(790, ReadSpectrum().x);
    EXPECT_EQ(790, ReadSpectrum().x);
}

TEST_F(SpectrumReadOff, OfBarsOfEqualHeightTheLaterIsThePeak) {
    g_spectrum.spectrumMagnitude[0][2] = 40;
    g_spectrum.spectrumMagnitude[0][6] = 40;  // x = 316
    g_display.vCursor2X = 600;
    g_display.spectrumMarkerX = 326;
    EXPECT_EQ(324, ReadSpectrum().x);  // 10 / 5 toward 316
}

TEST_F(SpectrumReadOff, LineTwoOverTheBarsHandsTheReadOutOverOnce) {
    g_display.vCursor2X = 600;
    ReadSpectrum();
    EXPECT_EQ(400, g_display.vCursor2X);  // the read-out starts: line 2 to the middle
    EXPECT_EQ(3, g_display.cursorFlags);  // the keys move line 2
    EXPECT_EQ(0, ScreenElementTable[kVertical1Element].state & 1);  // line 1 has no hit box
    EXPECT_EQ(130 * 800 / 1600, g_spectrumPeriods.spectrumPeriodPx);  // read off before the move
    g_display.vCursor2X = 600;
    ReadSpectrum();
    EXPECT_EQ(600, g_display.vCursor2X);  // only when the read-out starts
    EXPECT_EQ(65, g_spectrumPeriods.lastSpectrumPeriodPx);
}

TEST_F(SpectrumReadOff, LineTwoLeftOfTheLastBarFallsBackToTheLines) {
    g_display.vCursor2X = 78;  // the last bar stands at 79
    g_display.spectrumMarkerX = 400;
    g_spectrumPeriods.lastSpectrumPeriodPx = 65;
    ScreenElementTable[kVertical1Element].state &= ~1;
    const SpectrumMarker marker = ReadSpectrum();
    EXPECT_FALSE(marker.shown);
    EXPECT_EQ(0, g_spectrumPeriods.spectrumPeriodPx);
    EXPECT_EQ(0, g_spectrumPeriods.markerPeriodPx);
    EXPECT_EQ(0, g_spectrumPeriods.lastSpectrumPeriodPx);
    EXPECT_EQ(400, g_display.spectrumMarkerX);
    EXPECT_EQ(78, g_display.vCursor2X);
    EXPECT_EQ(1, g_display.cursorFlags);
    EXPECT_EQ(1, ScreenElementTable[kVertical1Element].state & 1);  // line 1 is back
}

TEST_F(SpectrumReadOff, OnlyTheCurrentChannelsBarsAreRead) {
    g_drives.CurrentChannel = 1;
    g_display.vCursor2X = 600;
    EXPECT_FALSE(ReadSpectrum().shown);
    EXPECT_EQ(0, g_spectrumPeriods.spectrumPeriodPx);
    EXPECT_EQ(600, g_display.vCursor2X);
}

using SpectrumCommandRow = Spectrum;

TEST_F(SpectrumCommandRow, SwitchesItsChannelAndSaysSo) {
    LoadTexts();
    g_settings.language = kEnglish;
    ASSERT_TRUE(runCommand(32867));
    EXPECT_EQ(1, g_settings.spectrumOn[1]);
    EXPECT_STREQ("Open the channel spectrum display", g_display.hintText);
    ASSERT_TRUE(runCommand(32867));
    EXPECT_EQ(0, g_settings.spectrumOn[1]);
    EXPECT_STREQ("Close the channel spectrum display", g_display.hintText);
    g_settings.spectrumOn[7] = 2;  // anything but 0 is on: the command turns it off
    runCommand(32873);
    EXPECT_EQ(0, g_settings.spectrumOn[7]);
}

TEST_F(SpectrumCommandRow, IsEnabledForTheDevicesAnalogueChannelsAndTickedWhileOn) {
    g_drives.ChannelCount = 3;
    g_drives.DigitalChannel[2] = 1;
    g_settings.spectrumOn[0] = 1;
    g_settings.spectrumOn[3] = 1;
    EXPECT_EQ(kCommandEnabled | kCommandTicked, commandState(32866));
    EXPECT_EQ(kCommandEnabled, commandState(32867));
    EXPECT_EQ(0, commandState(32868) & kCommandEnabled);  // digital
    EXPECT_EQ(0, commandState(32869) & kCommandEnabled);  // at the count
    g_settings.spectrumOn[0] = 2;  // only bit 0 ticks
    EXPECT_EQ(kCommandEnabled, commandState(32866));
}

}  // namespace
