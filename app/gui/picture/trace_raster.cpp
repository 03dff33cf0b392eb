#include "gui/picture/trace_raster.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/display/trace_points.h"

namespace norvi {
namespace {

struct Target {
    uint32_t* bits;
    int stride;  // in pixels
    int width, height;
    uint32_t pixel;
};

// The pixels of the segment from (x0, y0) up to (x1, y1): one per step along its longer
// axis, the other coordinate rounded to the nearest pixel (halves toward the end); only
// those inside the image. Step s lies at minor0 +- floor((2 s |dMinor| + span) /
// (2 span)), kept as a quotient and remainder that each step moves on without dividing.
void segment(const Target& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) return;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const int64_t major0 = alongX ? x0 : y0, major1 = alongX ? x1 : y1;
    const int64_t minor0 = alongX ? y0 : x0;
    const int64_t dMajor = major1 - major0, dMinor = alongX ? dy : dx;
    const int64_t dir = dMajor > 0 ? 1 : -1;
    const int64_t limit = alongX ? t.width : t.height;
    const int64_t minorLimit = alongX ? t.height : t.width;
    // The steps whose major coordinate lies inside the image.
    const int64_t span = std::llabs(dMajor);
    const int64_t first = std::max<int64_t>(0, dir > 0 ? -major0 : major0 - (limit - 1));
    const int64_t last = std::min<int64_t>(span, dir > 0 ? limit - major0 : major0 + 1);  // excluded
    if (first >= last) return;
    const int64_t slope = 2 * std::llabs(dMinor);  // at most 2 span: one carry per step at most
    const int64_t divisor = 2 * span;
    const int64_t minorDir = dMinor >= 0 ? 1 : -1;
    // From the segment's start (the common case) step 0 lies at quotient 0, remainder span.
    const int64_t start = first * slope + span;
    int64_t quotient = first == 0 ? 0 : start / divisor, remainder = first == 0 ? span : start % divisor;
    int64_t major = major0 + dir * first;
    for (int64_t s = first; s < last; ++s) {
        const int64_t minor = minor0 + minorDir * quotient;
        if (minor >= 0 && minor < minorLimit) {
            const int64_t x = alongX ? major : minor, y = alongX ? minor : major;
            t.bits[y * t.stride + x] = t.pixel;
        }
        major += dir;
        remainder += slope;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++quotient;
        }
    }
}

}  // namespace

QImage* ThinPenImage(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QPen pen = painter.pen();
    if (pen.style() != Qt::SolidLine || pen.widthF() > 1 || pen.color().alpha() != 255 || painter.hasClipping() ||
        !painter.transform().isIdentity() || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    return image;
}

bool RasterizeThinPath(QPainter& painter, const TracePath& path) {
    QImage* image = ThinPenImage(painter);
    if (image == nullptr) return false;
    const QPen pen = painter.pen();
    // Coordinates this far out only come from values a capture file made up; the
    // painter copes with them, and the products below stay far inside 64 bits.
    constexpr int32_t kFar = 1 << 28;
    for (int i = 0; i < path.count; ++i)
        if (std::llabs(path.points[i].x) > kFar || std::llabs(path.points[i].y) > kFar) return false;
    if (path.count < 2) return true;
    const Target t{reinterpret_cast<uint32_t*>(image->bits()), int(image->bytesPerLine() / 4), image->width(),
                   image->height(), pen.color().rgba()};
    for (int i = 1; i < path.count; ++i)
        segment(t, path.points[i - 1].x, path.points[i - 1].y, path.points[i].x, path.points[i].y);
    return true;
}

}  // namespace norvi
