// Which samples become points and where they lie: index and x by point for windows
// shorter than the area and longer than twice its half-pixels, the polyline's start and
// end, the y mappings, idle channels, digital lanes, the differential trace, ring marks
// and the automatic measurement.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/core/picture_fixture.h"
#include "core/display/trace_points.h"
#include "core/display/trace_window.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"

using core_testing::PictureTest;
using namespace norvi;

namespace {

class TracePointsTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        for (int c = 0; c < 3; ++c) clearRing(c);
        g_drives.ScreenLeft = 0;
        g_drives.ScreenRight = 800;
        g_drives.RunFlags = -1;
        g_drives.TimeSizeAdj = 32;  // live, no zoom
        g_drives.ChDisplayEnStatusFormMcu = 0x1;
        g_drives.ChannelOffset[0] = 100;
        g_drives.WindowEnd[0] = 10000;
    }
    void TearDown() override {
        for (int c = 0; c < 3; ++c) clearRing(c);
        PictureTest::TearDown();
    }
    static PointWindow window(int32_t dip, int c = 0) {
        g_drives.DipNumber[0] = dip;
        return ChannelWindow(c);
    }

    TracePath path;
    TraceExtremes extremes;
};

// The walk gives every point the x of the formula, for windows of every kind of step,
// offset and width, also a right-to-left and a huge one that it leaves to PointX.
TEST(PointXWalkTest, GivesEachPointTheFormulasX) {
    struct Case { int32_t left, right, n; };
    const Case cases[] = {{0, 800, 1600}, {0, 800, 800}, {0, 800, 17}, {0, 800, 1}, {13, 800, 4801},
                          {-50, 750, 1234567}, {0, 3, 1600}, {700, 100, 1600}, {0, 800, 0x7FFFFF}};
    for (const Case& c : cases) {
        PointWindow w;
        w.left = c.left;
        w.right = c.right;
        w.width = 2 * (c.right - c.left);
        w.n = c.n;
        w.step = w.width > 0 ? (w.n - 1) / w.width + 1 : 1;
        const int64_t widest = (int64_t(w.right) - w.left) * (int64_t(w.n) + 1);
        w.narrow = widest < (int64_t(1) << 30) && widest > -(int64_t(1) << 30);
        PointXWalk xs(w);
        for (int64_t i = 0; i < int64_t(w.n) + 2; i += w.step)
            ASSERT_EQ(PointX(w, int32_t(i)), xs.next(int32_t(i))) << c.left << ".." << c.right << " N " << c.n << " i " << i;
    }
}

// A trace built again from the same inputs and samples is the one built before; any
// sample of the window or input that changes builds it anew.
TEST_F(TracePointsTest, ATraceIsBuiltAnewOnlyWhenWhatItShowsChanged) {
    const PointWindow w = window(800);
    for (uint32_t k = 0; k < 1000; ++k) g_drives.Ring[0][10000 - 900 + k] = uint8_t(40 + k % 90);
    BuildAnalogueTrace(0, w, path, extremes);
    const TracePath first = path;
    const std::vector<int32_t> firstPoints(g_trace.tracePoints[0], g_trace.tracePoints[0] + g_trace.tracePointCount[0]);
    g_trace.tracePointCount[0] = 0;
    BuildAnalogueTrace(0, w, path, extremes);  // the same again
    ASSERT_EQ(first.count, path.count);
    EXPECT_TRUE(std::equal(first.points, first.points + first.count, path.points));
    EXPECT_EQ(firstPoints, std::vector<int32_t>(g_trace.tracePoints[0], g_trace.tracePoints[0] + g_trace.tracePointCount[0]));

    g_drives.Ring[0][10000 - 400] = 200;  // one sample of the window
    g_trace.tracePointCount[0] = 0;
    BuildAnalogueTrace(0, w, path, extremes);
    ASSERT_EQ(first.count, path.count);
    EXPECT_FALSE(std::equal(first.points, first.points + first.count, path.points));
    EXPECT_NE(firstPoints, std::vector<int32_t>(g_trace.tracePoints[0], g_trace.tracePoints[0] + g_trace.tracePointCount[0]));

    g_drives.ChannelOffset[0] = 120;  // an input
    const TracePath before = path;
    BuildAnalogueTrace(0, w, path, extremes);
    EXPECT_FALSE(std::equal(before.points, before.points + before.count, path.points));
}

// What a trace built before gives is exactly what building it anew gives: channel 0 is
// built twice (the second time as built before), channel 1, with the same samples and
// settings, once.
TEST_F(TracePointsTest, ATraceBuiltBeforeEqualsOneBuiltAnew) {
    g_drives.ChDisplayEnStatusFormMcu = 0x3;
    g_drives.ChannelOffset[1] = g_drives.ChannelOffset[0];
    g_drives.WindowEnd[1] = g_drives.WindowEnd[0];
    for (uint32_t k = 0; k < 2000; ++k)
        g_drives.Ring[0][10000 - 1800 + k] = g_drives.Ring[1][10000 - 1800 + k] = uint8_t(20 + (k * 7) % 200);
    for (int32_t dip : {1600, 700, 3}) {
        const PointWindow w0 = window(dip, 0);
        BuildAnalogueTrace(0, w0, path, extremes);
        BuildAnalogueTrace(0, w0, path, extremes);
        const TraceExtremes again = extremes;
        TracePath fresh;
        TraceExtremes freshExtremes;
        g_drives.ChannelOffset[1] += 1;  // channel 1's last build is of other inputs ...
        BuildAnalogueTrace(1, window(dip, 1), fresh, freshExtremes);
        g_drives.ChannelOffset[1] -= 1;  // ... so this one is built anew
        BuildAnalogueTrace(1, window(dip, 1), fresh, freshExtremes);
        ASSERT_EQ(fresh.count, path.count) << dip;
        EXPECT_TRUE(std::equal(fresh.points, fresh.points + fresh.count, path.points)) << dip;
        EXPECT_EQ(freshExtremes.lowest, again.lowest) << dip;
        EXPECT_EQ(freshExtremes.highest, again.highest) << dip;
    }
}

TEST_F(TracePointsTest, AWindowShorterThanTheAreaTakesOnePointPerSample) {
    const PointWindow w = window(800);
    EXPECT_EQ(800, w.n);
    EXPECT_EQ(100, w.zoom);
    EXPECT_EQ(1, w.step);
    EXPECT_EQ(800, g_trace.windowPoints);
    EXPECT_EQ(100, g_trace.windowZoom);
    // idx = WindowEnd - 2 + k - N; x = (i - 1) x 800 / 800.
    for (int32_t k : {3, 4, 400, 801})
        EXPECT_EQ(uint32_t(10000 - 2 + k - 800), PointRingIndex(10000, w, k)) << k;
    for (int32_t i : {0, 1, 2, 400, 799}) EXPECT_EQ(i - 1, PointX(w, i)) << i;
    EXPECT_EQ(799, PointX(w, 801));  // at most R - 1
}

TEST_F(TracePointsTest, AWindowLongerThanTwiceTheAreaTakesEveryStepthSampleOnAlignedIndices) {
    const PointWindow w = window(4000);
    EXPECT_EQ(3, w.step);  // (4000 - 1) div 1600 + 1
    std::set<uint32_t> indices;
    for (int32_t i = 0; i < 4002; i += 3) {
        const uint32_t idx = PointRingIndex(10000, w, i);
        EXPECT_EQ(0u, idx % 3) << i;
        EXPECT_EQ((10000u - 2 + uint32_t(i) - 4000) / 3 * 3, idx) << i;
        indices.insert(idx);
    }
    EXPECT_EQ(1334u, indices.size());  // one sample per point, none twice
    EXPECT_EQ(0, PointX(w, 0));        // -800 / 4000 truncates toward zero
    EXPECT_EQ(399, PointX(w, 2000));

    fillRing(0, 0, 20000, 102);
    BuildAnalogueTrace(0, w, path, extremes);
    EXPECT_EQ(1334, g_trace.tracePointCount[0]);  // i = 0, 3, ..., 3999
    // No point at i = 2: the line starts at the first point, drawn to with a line.
    EXPECT_EQ(0, path.points[0].x);
    EXPECT_EQ(PointX(w, 3), path.points[1].x);
    EXPECT_EQ(800, path.points[path.count - 1].x);  // i = 3999 ends at R
}

TEST_F(TracePointsTest, TheFirstTwoPointsOnlyMoveAndTheLineStartsLeftOfTheArea) {
    // A ramp: each sample's level is its position's low byte less 2.
    for (uint32_t p = 9000; p < 10000; ++p) g_drives.Ring[0][p] = uint8_t(p % 200 + 2);
    const PointWindow w = window(800);
    BuildAnalogueTrace(0, w, path, extremes);
    auto yOf = [](int32_t k) { return 2 * (250 - 100) - int32_t((10000 - 2 + k - 800) % 200); };
    ASSERT_EQ(799, path.count);  // L - 1, then points 2 .. 798, then R
    EXPECT_EQ(-1, path.points[0].x);
    EXPECT_EQ(yOf(3), path.points[0].y);  // points below 3 take sample 3
    EXPECT_EQ(1, path.points[1].x);       // point 2 at x = 1
    EXPECT_EQ(yOf(3), path.points[1].y);
    EXPECT_EQ(2, path.points[2].x);       // point 3
    EXPECT_EQ(yOf(4), path.points[3].y);  // point 4
    EXPECT_EQ(800, path.points[798].x);   // point 799 = N - 1 ends at R
    EXPECT_EQ(yOf(799), path.points[798].y);
    EXPECT_EQ(800, g_trace.tracePointCount[0]);
    EXPECT_EQ(yOf(3), g_trace.tracePoints[0][0]);
    EXPECT_EQ(yOf(500), g_trace.tracePoints[0][500]);
    // The extremes are those of the points drawn with a line (2 .. 798).
    EXPECT_TRUE(extremes.set);
    EXPECT_EQ(300 - 0, extremes.lowest);     // level 0
    EXPECT_EQ(300 - 199, extremes.highest);  // level 199
}

TEST_F(TracePointsTest, AStepOfTwoAlsoStartsAtPointTwo) {
    fillRing(0, 0, 20000, 52);
    const PointWindow w = window(2000);  // s = 2
    EXPECT_EQ(2, w.step);
    BuildAnalogueTrace(0, w, path, extremes);
    EXPECT_EQ(-1, path.points[0].x);
    EXPECT_EQ(PointX(w, 2), path.points[1].x);
    EXPECT_EQ(1001, g_trace.tracePointCount[0]);  // i = 0, 2, ..., 2000, the first at N - 1 or later
}

struct LevelCase {
    bool scaled, inverted;
    int code;
    int32_t y;
};

TEST_F(TracePointsTest, LevelsMapToYByScaleAndInversion) {
    const LevelCase cases[] = {
        {false, false, 152, 2 * (250 - 100) - 150},  // 1 pixel per level below the offset's line
        {false, true, 152, 2 * (250 - 100) - 150},   // inversion does not apply
        {true, false, 152, 500 - 300},               // 2 pixels per level from the bottom
        {true, true, 152, 300},                      // inverted: from the top
        {false, false, 0, 300 + 1},                  // codes 0 and 1 are level -1
        {true, false, 255, 500 - 504},               // 254 and 255 are level 252
    };
    for (const LevelCase& c : cases) {
        fillRing(0, 0, 20000, uint8_t(c.code));
        g_drives.LevelScaleMask = c.scaled ? 1 : 0;
        g_display.invert[0] = c.inverted ? 1 : 0;
        BuildAnalogueTrace(0, window(800), path, extremes);
        EXPECT_EQ(c.y, path.points[5].y) << c.scaled << c.inverted << " code " << c.code;
    }
}

TEST_F(TracePointsTest, AChannelWithoutDataIsAFlatLineAtTwiceItsOffsetAcrossTheWholeArea) {
    g_drives.ChDisplayEnStatusFormMcu = 0;
    fillRing(0, 0, 20000, 152);
    const PointWindow w = window(800);
    EXPECT_EQ(1600, w.n);  // W points whatever the device delivers
    BuildAnalogueTrace(0, w, path, extremes);
    for (int k = 0; k < path.count; ++k) ASSERT_EQ(200, path.points[k].y) << k;
    EXPECT_EQ(-1, path.points[0].x);
    EXPECT_EQ(800, path.points[path.count - 1].x);
}

TEST_F(TracePointsTest, StoredDataViewedFasterShrinksTheWindowToFewerPoints) {
    g_drives.RunFlags = 0;
    g_drives.TimeSizeAdj = 32;
    g_drives.TimeSizeOnLock = 28;  // 100 ms captured, 10 ms viewed
    fillRing(0, 0, 20000, 102);
    const PointWindow w = window(1600);
    EXPECT_EQ(160, w.n);
    BuildAnalogueTrace(0, w, path, extremes);
    EXPECT_EQ(160, g_trace.tracePointCount[0]);
    EXPECT_EQ(PointX(w, 2), path.points[1].x);
    EXPECT_EQ(5, PointX(w, 2));  // 800 / 160 pixels apart
}

TEST_F(TracePointsTest, RingMarksOfTheCurrentChannelFallOnTheNearestPointWhilePaused) {
    g_drives.RunFlags = 0;
    g_drives.TimeSizeOnLock = 32;
    g_drives.CurrentChannel = 0;
    const PointWindow w = window(800);
    g_drives.RingMark1[0] = PointRingIndex(10000, w, 100);
    g_drives.RingMark2 = PointRingIndex(10000, w, 600) + 1;  // within u = 1
    BuildAnalogueTrace(0, w, path, extremes);
    EXPECT_TRUE(g_trace.mark1Pending);
    EXPECT_TRUE(g_trace.mark2Pending);
    EXPECT_EQ(PointX(w, 100) + 1, g_trace.mark1X);  // the later point within u matches last
    EXPECT_EQ(PointX(w, 602), g_trace.mark2X);

    g_trace = {};
    g_drives.RunFlags = -1;
    BuildAnalogueTrace(0, window(800), path, extremes);
    EXPECT_FALSE(g_trace.mark1Pending);  // not while live
}

TEST_F(TracePointsTest, DigitalLanesRunAtTheirLevelsAndTurnAtEachChange) {
    g_drives.DigitalChannel[0] = 1;
    // Lanes 0 and 2 high in the first half, lane 1 high in the second.
    const PointWindow w = window(800);
    for (int32_t i = 0; i < 802; ++i)
        g_drives.Ring[0][PointRingIndex(10000, w, i)] = uint8_t(1 + (i < 400 ? 0b101 : 0b010));
    g_trace.laneOffset = 119;
    TracePath lanes[kDigitalLanes];
    BuildDigitalLanes(0, w, lanes);
    const int32_t low0 = 498 - 119, low1 = 498 - 17 - 119, low2 = 498 - 34 - 119;
    const int32_t x400 = PointX(w, 400);
    ASSERT_EQ(4, lanes[0].count);
    EXPECT_EQ((PathPoint{0, low0 - 12}), lanes[0].points[0]);
    EXPECT_EQ((PathPoint{x400, low0 - 12}), lanes[0].points[1]);
    EXPECT_EQ((PathPoint{x400, low0}), lanes[0].points[2]);
    EXPECT_EQ((PathPoint{800, low0}), lanes[0].points[3]);
    ASSERT_EQ(4, lanes[1].count);
    EXPECT_EQ(low1, lanes[1].points[0].y);
    EXPECT_EQ(low1 - 12, lanes[1].points[3].y);
    EXPECT_EQ(low2 - 12, lanes[2].points[0].y);
    ASSERT_EQ(2, lanes[6].count);  // never changes: one run across
    EXPECT_EQ((PathPoint{0, 498 - 102 - 119}), lanes[6].points[0]);
    EXPECT_EQ((PathPoint{800, 498 - 102 - 119}), lanes[6].points[1]);
    EXPECT_EQ(0, g_trace.tracePointCount[0]);
}

TEST_F(TracePointsTest, TheDifferentialTraceNeedsBothChannelsAcquiring) {
    g_drives.DiffOn = 1;
    g_drives.DiffChannelA = 0;
    g_drives.DiffChannelB = 1;
    EXPECT_FALSE(DiffTraceShown());
    g_drives.ChDisplayEnStatusFormMcu = 0x3;
    EXPECT_TRUE(DiffTraceShown());
    g_drives.DiffOn = 2;  // bit 0 only
    EXPECT_FALSE(DiffTraceShown());
}

TEST_F(TracePointsTest, TheDifferentialTraceIsAMinusBAroundTheCentre) {
    g_drives.DiffOn = 1;
    g_drives.DiffChannelA = 8;  // low 3 bits: channel 0
    g_drives.DiffChannelB = 1;
    g_drives.ChDisplayEnStatusFormMcu = 0x3;
    g_drives.DipNumber[0] = 800;
    g_drives.WindowEnd[1] = 50000;
    fillRing(0, 0, 20000, 102);      // level 100
    fillRing(1, 49000, 2000, 52);    // level 50
    BuildDiffTrace(path);
    EXPECT_EQ(-1, path.points[0].x);
    EXPECT_EQ(100 - 50 + 250, path.points[10].y);
    g_drives.LevelScaleMask = 1;     // A at 2 pixels per level: doubled
    BuildDiffTrace(path);
    EXPECT_EQ(200 - 50 + 250, path.points[10].y);
}

TEST_F(TracePointsTest, TheMeasurementMovesTheLinesOnePixelTowardTheAveragedExtremes) {
    DisplayState& d = g_display;
    const TraceExtremes seen{true, 300, 200};
    struct {
        int mode;
        int line1, line2;
    } cases[] = {{1, 449, 51}, {2, 450, 51}, {3, 449, 50}, {0, 450, 50}, {4 + 1, 449, 51}};
    for (const auto& c : cases) {
        g_trace.avgBottom64 = 64 * 300;
        g_trace.avgTop64 = 64 * 200;
        d.hCursorY[0] = 450;
        d.hCursorY[1] = 50;
        d.measureMode = c.mode;
        AutoMeasure(seen);
        EXPECT_EQ(c.line1, d.hCursorY[0]) << "mode " << c.mode;
        EXPECT_EQ(c.line2, d.hCursorY[1]) << "mode " << c.mode;
    }
    EXPECT_EQ(64 * 300, g_trace.avgBottom64);  // a steady extreme keeps its average
}

TEST_F(TracePointsTest, PeakModeConvergesAndASlowTimeBaseTurnsItOff) {
    DisplayState& d = g_display;
    d.measureMode = 1;
    for (int frame = 0; frame < 1000; ++frame) AutoMeasure(TraceExtremes{true, 400, 100});
    EXPECT_EQ(400, d.hCursorY[0]);
    EXPECT_EQ(100, d.hCursorY[1]);
    g_drives.TimeSizeAdj = 38;
    AutoMeasure(TraceExtremes{true, 300, 200});
    EXPECT_EQ(0, d.measureMode);
    EXPECT_EQ(400, d.hCursorY[0]);
}

TEST_F(TracePointsTest, SamplesPerScreenOf0DrawsOnePointSafely) {
    g_drives.DipNumber[0] = 0;
    const PointWindow w = window(0);
    EXPECT_EQ(1, w.n);
    BuildAnalogueTrace(0, w, path, extremes);
    // i = 0 and 1 move, i = 2 starts the line (at x 799, the last of the area); i < N + 2 ends.
    EXPECT_EQ(3, g_trace.tracePointCount[0]);
    ASSERT_EQ(2, path.count);
    EXPECT_EQ(-1, path.points[0].x);
    EXPECT_EQ(799, path.points[1].x);
}

}  // namespace
