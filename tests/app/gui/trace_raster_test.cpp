// The traces' own 1-pixel polylines: every segment from its start up to, not including,
// its end, one pixel per step along its longer axis with the other coordinate rounded
// (halves toward the end), clipped to the image; the cases it leaves to the painter.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include "app/gui/gui_fixture.h"
#include "core/display/trace_points.h"
#include "gui/picture/trace_raster.h"

namespace {

using namespace norvi;
using Pixels = std::set<std::pair<int, int>>;

constexpr QRgb kTrace = qRgb(255, 0, 255);

QPen thinPen() { return QPen(QColor(255, 0, 255), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

// The pixels the path lights on a 40 x 20 image.
Pixels lit(const TracePath& path) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.setPen(thinPen());
        EXPECT_TRUE(RasterizeThinPath(p, path));
    }
    Pixels pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kTrace) pixels.insert({x, y});
    return pixels;
}

TracePath pathOf(std::initializer_list<PathPoint> points) {
    TracePath path;
    for (const PathPoint& p : points) path.count == 0 ? path.moveTo(p.x, p.y) : path.lineTo(p.x, p.y);
    return path;
}

TEST(TraceRaster, SegmentsCoverTheirStartButNotTheirEnd) {
    Pixels expected;
    for (int x = 10; x < 20; ++x) expected.insert({x, 10});
    for (int y = 10; y > 4; --y) expected.insert({20, y});
    EXPECT_EQ(expected, lit(pathOf({{10, 10}, {20, 10}, {20, 4}})));
    EXPECT_EQ((Pixels{{20, 15}, {20, 14}, {20, 13}}), lit(pathOf({{20, 15}, {20, 12}})));
    EXPECT_EQ(Pixels{}, lit(pathOf({{5, 5}, {5, 5}})));
}

TEST(TraceRaster, SlopesStepAlongTheLongerAxisRoundingHalvesTowardTheEnd) {
    // dx 10, dy 5: y = 2 + round(s / 2).
    EXPECT_EQ((Pixels{{2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 4}, {7, 5}, {8, 5}, {9, 6}, {10, 6}, {11, 7}}),
              lit(pathOf({{2, 2}, {12, 7}})));
    // Backwards: from the other end, halves toward (2, 2).
    EXPECT_EQ((Pixels{{12, 7}, {11, 6}, {10, 6}, {9, 5}, {8, 5}, {7, 4}, {6, 4}, {5, 3}, {4, 3}, {3, 2}}),
              lit(pathOf({{12, 7}, {2, 2}})));
    // Steep: dy 4, dx 1: x = 2 + round(s / 4).
    EXPECT_EQ((Pixels{{2, 2}, {2, 3}, {3, 4}, {3, 5}}), lit(pathOf({{2, 2}, {3, 6}})));
    EXPECT_EQ((Pixels{{1, 1}, {2, 2}, {3, 3}}), lit(pathOf({{1, 1}, {4, 4}})));
}

// The rule as its formula, pixel by pixel, for segments of every direction and slope.
TEST(TraceRaster, EverySegmentLightsThePixelsOfTheRule) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-15, 55);
    for (int k = 0; k < 3000; ++k) {
        const int x0 = coordinate(random), y0 = coordinate(random) / 2, x1 = coordinate(random), y1 = coordinate(random) / 2;
        Pixels expected;
        const int dx = x1 - x0, dy = y1 - y0;
        const bool alongX = std::abs(dx) >= std::abs(dy);
        const int span = std::abs(alongX ? dx : dy), dMinor = alongX ? dy : dx;
        for (int s = 0; s < span; ++s) {
            const int scaled = 2 * s * dMinor;
            const int rounded = scaled >= 0 ? (scaled + span) / (2 * span) : -((-scaled + span) / (2 * span));
            const int major = (alongX ? x0 : y0) + (alongX ? (dx > 0 ? s : -s) : (dy > 0 ? s : -s));
            const int minor = (alongX ? y0 : x0) + rounded;
            const int x = alongX ? major : minor, y = alongX ? minor : major;
            if (x >= 0 && y >= 0 && x < 40 && y < 20) expected.insert({x, y});
        }
        ASSERT_EQ(expected, lit(pathOf({{x0, y0}, {x1, y1}}))) << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
}

TEST(TraceRaster, OnlyPixelsInsideTheImageAreWritten) {
    Pixels expected;
    for (int x = 0; x < 40; ++x) expected.insert({x, 3});
    EXPECT_EQ(expected, lit(pathOf({{-1000000, 3}, {1000000, 3}})));
    EXPECT_EQ((Pixels{{0, 0}, {1, 1}}), lit(pathOf({{-5, -5}, {2, 2}})));
    EXPECT_EQ(Pixels{}, lit(pathOf({{-10, 50}, {60, 50}})));
}

TEST(TraceRaster, LeavesWidePensClipsAndFarPointsToThePainter) {
    const TracePath path = pathOf({{0, 0}, {30, 15}});
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter p(&image);
    p.setPen(QPen(QColor(255, 0, 255), 3));
    EXPECT_FALSE(RasterizeThinPath(p, path));
    p.setPen(QPen(QColor(255, 0, 255, 128), 1));
    EXPECT_FALSE(RasterizeThinPath(p, path));
    p.setPen(thinPen());
    p.setClipRect(0, 0, 10, 10);
    EXPECT_FALSE(RasterizeThinPath(p, path));
    p.setClipping(false);
    EXPECT_TRUE(RasterizeThinPath(p, path));
    EXPECT_FALSE(RasterizeThinPath(p, pathOf({{0, 0}, {INT_MIN, 3}})));
}

}  // namespace
