/*
 * Turns colour words, trace buffers and byte strings into Qt pens, polylines and texts. The solid,
 * dashed and trace pens all come from SolidPen and so share its flat caps. A path is drawn with
 * the pen the painter already holds, so the caller sets it first.
 */
#include "gui/picture/paint_helpers.h"

#include <QPainter>
#include <QPoint>
#include <QString>

#include <algorithm>

#include "core/display/trace_points.h"
#include "core/lang/text_encoding.h"
#include "core/state/model_settings.h"
#include "gui/picture/trace_raster.h"

namespace norvi {
namespace {

constexpr int kMaxLineWidth = 4;
constexpr qreal kDashOn = 18, kDashOff = 6;

}  // namespace

QColor QtColour(Colour c) { return QColor(colourRed(c), colourGreen(c), colourBlue(c)); }

QPen SolidPen(Colour c, int width) {
    QPen pen(QtColour(c), std::max(width, 1), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

QPen DashedPen(Colour c) {
    QPen pen = SolidPen(c);
    // Qt counts dash lengths in pen widths; at SolidPen's default width of 1 they equal pixels.
    pen.setDashPattern({kDashOn, kDashOff});
    return pen;
}

QPen TracePen(Colour c) { return SolidPen(c, std::clamp(g_settings.lineWidth, 1, kMaxLineWidth)); }

void DrawTracePath(QPainter& painter, const TracePath& path) {
    // A true result means the path has been dealt with, so the polyline must not follow.
    if (RasterizeThinPath(painter, path)) return;
    // Converted into one buffer that lives as long as the program: no allocation per frame.
    static QPoint points[kPathRoom];
    if (path.count < 2) return;
    for (int i = 0; i < path.count; ++i) points[i] = QPoint(path.points[i].x, path.points[i].y);
    painter.drawPolyline(points, path.count);
}

// The ascent is read once, so the painter's font must be set before construction and stay
// unchanged while this object draws.
PictureText::PictureText(QPainter& painter) : painter_(painter), ascent_(painter.fontMetrics().ascent()) {}

void PictureText::colour(Colour c) { painter_.setPen(QtColour(c)); }

void PictureText::draw(int x, int y, const char* bytes) {
    // One string for every ASCII text, so that its storage is reused frame after frame.
    static QString text;
    // A single byte of 0x80 or more sends the whole string through textToUtf8, because Latin-1
    // would misread GBK bytes.
    bool ascii = true;
    qsizetype length = 0;
    for (; bytes[length] != '\0'; ++length)
        if (static_cast<unsigned char>(bytes[length]) >= 0x80) ascii = false;
    if (length == 0) return;
    if (ascii) {
        // resize(0) keeps the allocated storage, which clear() would give up.
        text.resize(0);
        text.append(QLatin1StringView(bytes, length));
        painter_.drawText(QPoint(x, y + ascent_), text);
    } else {
        painter_.drawText(QPoint(x, y + ascent_), QString::fromStdString(textToUtf8(bytes)));
    }
}

}  // namespace norvi
