// ComposeSpectrum: the bins of this frame (spectrum.h) as vertical bars along the bottom
// of the picture in each channel's full colour, then the current channel's peak marker.
// Bars and marker cover what a device context's pen of their width covers from their
// start up to, not including, their end point: a bar from (x, 490) to (x, 489 - m) the
// rows 490 - m to 490, the marker from (x, 500) to (x, 493) the rows 494 to 500, a pen
// of width w the columns x - w / 2 to x - w / 2 + w - 1.
#include <algorithm>

#include "core/display/compose_frame.h"
#include "core/display/spectrum.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr int kMostBarWidth = 4;

// The columns of a pen of width w around x, rows top to bottom.
Rect penColumns(int x, int width, int top, int bottom) { return {x - width / 2, top, x - width / 2 + width, bottom + 1}; }

// Up to 1,600 bars of channel c, drawn in one go; their rectangles are kept for the
// program's life, so nothing is allocated per frame.
void composeBars(PictureCanvas& canvas, int c, Colour colour) {
    static Rect bars[kSpectrumBinRoom];
    const int width = std::clamp(g_settings.lineWidth, 1, kMostBarWidth);
    const int32_t k = std::clamp<int32_t>(g_spectrum.spectrumBins[c], 0, kSpectrumBinRoom);
    for (int32_t j = 0; j < k; ++j) {
        const int32_t top = std::max(kSpectrumBarBase - g_spectrum.spectrumMagnitude[c][j], -1);
        bars[j] = penColumns(SpectrumBarX(c, j, k), width, top, kSpectrumBarBase);
    }
    canvas.fills({bars, size_t(k)}, colour);
}

}  // namespace

void ComposeSpectrum(PictureCanvas& canvas) {
    ComputeSpectrum();
    for (int c = 0; c < kMaxChannels; ++c)
        if (g_spectrum.spectrumBins[c] > 0) composeBars(canvas, c, ChannelColour(false, g_settings.background, c));
    const SpectrumMarker marker = ReadSpectrum();
    if (!marker.shown) return;
    canvas.fill(penColumns(marker.x, kSpectrumMarkerWidth, kSpectrumMarkerTop + 1, kSpectrumMarkerBottom),
                ChannelColour(false, g_settings.background, marker.channel));
}

}  // namespace norvi
