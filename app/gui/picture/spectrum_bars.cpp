// DrawSpectrum: the bins of this frame (spectrum.h) as vertical bars along the bottom of
// the picture in each channel's full colour, then the current channel's peak marker.
#include <QImage>
#include <QLine>
#include <QPainter>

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

// A bar from (x, 490) up to, not including, (x, 489 - magnitude), as a device context
// draws it: the rows 490 - magnitude to 490.
int32_t barTop(int c, int j) { return kSpectrumBarBase - g_spectrum.spectrumMagnitude[c][j]; }

// Bars of a 1-pixel pen written straight into the image: up to 1,600 bars a frame.
void writeBars(QImage& image, uint32_t pixel, int c) {
    uint32_t* bits = reinterpret_cast<uint32_t*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    const int32_t k = g_spectrum.spectrumBins[c];
    const int32_t bottom = std::min(kSpectrumBarBase, image.height() - 1);
    for (int32_t j = 0; j < k; ++j) {
        const int32_t x = SpectrumBarX(c, j, k);
        if (x < 0 || x >= image.width()) continue;
        for (int32_t y = std::max(barTop(c, j), 0); y <= bottom; ++y) bits[y * stride + x] = pixel;
    }
}

// Wider pens through the painter, from one buffer that lives as long as the program.
void paintBars(QPainter& painter, int c) {
    static QLine bars[kSpectrumBinRoom];
    const int32_t k = g_spectrum.spectrumBins[c];
    for (int32_t j = 0; j < k; ++j) {
        const int32_t x = SpectrumBarX(c, j, k);
        bars[j] = QLine(x, kSpectrumBarBase, x, barTop(c, j) - 1);
    }
    painter.drawLines(bars, k);
}

}  // namespace

void DrawSpectrum(QPainter& painter) {
    ComputeSpectrum();
    for (int c = 0; c < kMaxChannels; ++c) {
        if (g_spectrum.spectrumBins[c] <= 0) continue;
        painter.setPen(TracePen(ChannelColour(false, g_settings.background, c)));
        if (QImage* image = ThinPenImage(painter)) writeBars(*image, painter.pen().color().rgba(), c);
        else paintBars(painter, c);
    }
    const SpectrumMarker marker = ReadSpectrum();
    if (!marker.shown) return;
    painter.setPen(SolidPen(ChannelColour(false, g_settings.background, marker.channel), kSpectrumMarkerWidth));
    painter.drawLine(marker.x, kSpectrumMarkerBottom, marker.x, kSpectrumMarkerTop);
}

}  // namespace norvi
