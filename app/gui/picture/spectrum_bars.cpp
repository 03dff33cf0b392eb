// DrawSpectrum: the bins of this frame (spectrum.h) as vertical bars along the bottom of
// the picture in each channel's full colour, then the current channel's peak marker.
// Bars and marker cover what a device context's pen of their width covers from their
// start up to, not including, their end point: a bar from (x, 490) to (x, 489 - m) the
// rows 490 - m to 490, the marker from (x, 500) to (x, 493) the rows 494 to 500, a pen
// of width w the columns x - w / 2 to x - w / 2 + w - 1.
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>

#include "core/display/spectrum.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "gui/picture/frame_parts.h"
#include "gui/picture/paint_helpers.h"
#include "gui/picture/trace_raster.h"

namespace norvi {
namespace {

constexpr int kMostBarWidth = 4;

// Columns of a pen of width w around x.
QRect penColumns(int x, int width, int top, int bottom) { return {x - width / 2, top, width, bottom - top + 1}; }

// The bars of channel c as rectangles of the pen's width.
template <typename Fill>
void eachBar(int c, int width, Fill fill) {
    const int32_t k = g_spectrum.spectrumBins[c];
    for (int32_t j = 0; j < k; ++j) {
        const int32_t top = std::max(kSpectrumBarBase - g_spectrum.spectrumMagnitude[c][j], -1);
        fill(penColumns(SpectrumBarX(c, j, k), width, top, kSpectrumBarBase));
    }
}

// Up to 1,600 bars a frame, written straight into the image where the painter allows it.
void drawBars(QPainter& painter, int c, Colour colour) {
    const int width = std::clamp(g_settings.lineWidth, 1, kMostBarWidth);
    painter.setPen(SolidPen(colour));
    if (QImage* image = ThinPenImage(painter)) {
        uint32_t* bits = reinterpret_cast<uint32_t*>(image->bits());
        const int stride = int(image->bytesPerLine() / 4);
        const uint32_t pixel = painter.pen().color().rgba();
        const QRect inside = image->rect();
        eachBar(c, width, [&](const QRect& bar) {
            const QRect r = bar & inside;
            for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(bits + y * stride + r.left(), r.width(), pixel);
        });
    } else {
        const QColor fill = QtColour(colour);
        eachBar(c, width, [&](const QRect& bar) { painter.fillRect(bar, fill); });
    }
}

}  // namespace

void DrawSpectrum(QPainter& painter) {
    ComputeSpectrum();
    for (int c = 0; c < kMaxChannels; ++c)
        if (g_spectrum.spectrumBins[c] > 0) drawBars(painter, c, ChannelColour(false, g_settings.background, c));
    const SpectrumMarker marker = ReadSpectrum();
    if (!marker.shown) return;
    painter.fillRect(penColumns(marker.x, kSpectrumMarkerWidth, kSpectrumMarkerTop + 1, kSpectrumMarkerBottom),
                     QtColour(ChannelColour(false, g_settings.background, marker.channel)));
}

}  // namespace norvi
