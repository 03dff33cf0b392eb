/*
 * Carries out canvas operations on a QPainter, turning the program's rectangles, pens, strokes and
 * byte strings into their Qt counterparts. The painter's pen is shared state: pen() and
 * textColour() both replace it, and lines, paths and texts use whichever was set last. Fills and
 * paths first try a direct route into the image's pixels and fall back to the painter. The static
 * conversion buffers serve every canvas, so two canvases must not draw at the same time.
 */
#include "gui/picture/painter_canvas.h"

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>

#include "core/display/trace_points.h"
#include "core/lang/text_encoding.h"
#include "gui/picture/surfaces.h"
#include "gui/picture/trace_raster.h"

namespace norvi {
namespace {

constexpr qreal kDashOn = 18, kDashOff = 6;
constexpr int kLineRoom = 1024;

QFont captionFont() {
    QFont font;
    font.setPixelSize(24);
    font.setWeight(QFont::DemiBold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont textFont() {
    QFont font;
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QRect qtRect(const Rect& r) { return {r.left, r.top, r.width(), r.height()}; }

const QImage& decorationOf(const Surfaces& s, Decoration d, int background) {
    // Any background other than 1 takes the first variant, which keeps the index within the pair.
    const int b = background == 1 ? 1 : 0;
    switch (d) {
    case Decoration::Logo: return s.logo[b];
    case Decoration::HighlightBar: return s.highlightBar[b];
    case Decoration::LeftArrow: return s.leftArrow[b];
    case Decoration::RightArrow: return s.rightArrow[b];
    }
    return s.logo[b];
}

}  // namespace

QColor QtColour(Colour c) { return QColor(colourRed(c), colourGreen(c), colourBlue(c)); }

PainterCanvas::PainterCanvas(QPainter& painter, const Surfaces& surfaces) : painter_(painter), surfaces_(surfaces) {}

void PainterCanvas::clear(Colour c) {
    const QPaintDevice* device = painter_.device();
    painter_.fillRect(QRect(0, 0, device->width(), device->height()), QtColour(c));
}

void PainterCanvas::fill(const Rect& r, Colour c) { fills({&r, 1}, c); }

void PainterCanvas::fills(std::span<const Rect> rects, Colour c) {
    // Written straight into the pixels where the painter allows a 1-pixel pen's drawing.
    const QPen before = painter_.pen();
    // ThinPenImage is given nothing but the painter, so a 1-pixel pen in the fill's colour is set
    // before asking; the pixel value written below is read back from that pen.
    painter_.setPen(QPen(QtColour(c), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QImage* image = ThinPenImage(painter_);
    if (image != nullptr) {
        uint32_t* bits = reinterpret_cast<uint32_t*>(image->bits());
        // Scan lines are addressed in 32-bit pixels, hence the byte length divided by 4.
        const int stride = int(image->bytesPerLine() / 4);
        const uint32_t pixel = painter_.pen().color().rgba();
        const QRect inside = image->rect();
        for (const Rect& rect : rects) {
            // Clipping keeps the raw writes inside the image: a rectangle from x = -5 with width
            // 20 becomes x = 0 with width 15. One wholly outside becomes empty, its bottom lying
            // above its top, and the loop does not run.
            const QRect r = qtRect(rect) & inside;
            for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(bits + y * stride + r.left(), r.width(), pixel);
        }
    } else {
        const QColor colour = QtColour(c);
        for (const Rect& rect : rects) painter_.fillRect(qtRect(rect), colour);
    }
    // The pen chosen by pen() or textColour() has to survive a fill, since later strokes and texts
    // rely on it.
    painter_.setPen(before);
}

void PainterCanvas::image(Decoration d, int background, int32_t x, int32_t y) {
    painter_.drawImage(QPoint(x, y), decorationOf(surfaces_, d, background));
}

void PainterCanvas::stretchedImage(Decoration d, int background, const Rect& r) {
    painter_.drawImage(qtRect(r), decorationOf(surfaces_, d, background));
}

void PainterCanvas::pen(const Pen& p) {
    QPen pen(QtColour(p.colour), std::max(p.width, 1), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dashes in pen widths, so 18 and 6 are pixels at width 1 but become 54 and 18 at
    // width 3.
    if (p.dashed) pen.setDashPattern({kDashOn, kDashOff});
    painter_.setPen(pen);
}

void PainterCanvas::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { painter_.drawLine(x1, y1, x2, y2); }

void PainterCanvas::lines(std::span<const Line> strokes) {
    static QLine qtLines[kLineRoom];  // converted into one buffer that lives as long as the program
    // Strokes past the first 1024 are left out.
    const size_t n = std::min(strokes.size(), size_t(kLineRoom));
    for (size_t i = 0; i < n; ++i) qtLines[i] = QLine(strokes[i].x1, strokes[i].y1, strokes[i].x2, strokes[i].y2);
    painter_.drawLines(qtLines, int(n));
}

void PainterCanvas::path(const TracePath& path) {
    if (RasterizeThinPath(painter_, path)) return;
    static QPoint points[kPathRoom];  // no allocation per frame
    if (path.count < 2) return;
    for (int i = 0; i < path.count; ++i) points[i] = QPoint(path.points[i].x, path.points[i].y);
    painter_.drawPolyline(points, path.count);
}

void PainterCanvas::font(PictureFont f) {
    painter_.setFont(f == PictureFont::Caption ? captionFont() : textFont());
    // Must follow setFont, as the metrics are those of the painter's current font. Until font()
    // has been called the ascent is 0, and text() would put the baseline at y instead of the
    // cell's top.
    ascent_ = painter_.fontMetrics().ascent();
}

// Replaces the whole pen, not just its colour: width, dashes and flat caps are lost, so pen() must
// be called again before further strokes.
void PainterCanvas::textColour(Colour c) { painter_.setPen(QtColour(c)); }

void PainterCanvas::text(int32_t x, int32_t y, const char* bytes) {
    // One string for every ASCII text, so that its storage is reused frame after frame.
    static QString ascii;
    bool plain = true;
    qsizetype length = 0;
    for (; bytes[length] != '\0'; ++length)
        if (static_cast<unsigned char>(bytes[length]) >= 0x80) plain = false;
    if (length == 0) return;
    if (plain) {
        ascii.resize(0);
        ascii.append(QLatin1StringView(bytes, length));
        // drawText expects the baseline, so the ascent is added to the cell's top: with an ascent
        // of 12, y = 100 draws at 112.
        painter_.drawText(QPoint(x, y + ascent_), ascii);
    } else {
        painter_.drawText(QPoint(x, y + ascent_), QString::fromStdString(textToUtf8(bytes)));
    }
}

}  // namespace norvi
