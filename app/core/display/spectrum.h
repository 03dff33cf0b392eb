#pragma once
// The period spectrum of the channels whose spectrum is on: each bin is the correlation
// of the points the trace drawing kept (tracePoints) with one whole-period sine of d
// points, d from 2 upward (one by one to 40, then in steps of d div 40). For the current
// channel the bars are read off: the bin under vertical line 2 gives the period the
// frequency read-out uses (and hides vertical line 1 while it does), and a marker glides
// to the strongest bin, whose period feeds the panel's "Freq" field. Qt-free; the
// painter draws the bars and the marker where this says.

#include <cstdint>

namespace norvi {

/// Room for bins per channel (a trace of 2,000 points has fewer than 200).
inline constexpr int kSpectrumBinRoom = 2000;
/// Sine rows exist for periods 2..1599; a longer period correlates with a row of zeros.
inline constexpr int kSineRows = 1600;
/// The bars stand on this row, bin 0 at x = 790 + channel; the marker runs from y = 500 up to 493.
inline constexpr int kSpectrumBarBase = 490;
inline constexpr int kSpectrumRightX = 790;
inline constexpr int kSpectrumMarkerBottom = 500, kSpectrumMarkerTop = 493, kSpectrumMarkerWidth = 5;

/// The bins of this frame; a test resets them with g_spectrum = {}.
struct SpectrumState {
    int32_t spectrumMagnitude[8][kSpectrumBinRoom] = {};
    int32_t spectrumPeriod[8][kSpectrumBinRoom] = {};  // period d in points of each bin
    int32_t spectrumBins[8] = {};  // 0: spectrum off, or the trace too short
};
extern SpectrumState g_spectrum;

/// Fills the sine table once (start-up); later calls do nothing.
void BuildSineTable();
/// Entry j of the sine row of period n: trunc(100 x sin(j x pi / (n div 2))) with pi as
/// the single-precision 3.1415927, for 2 <= n <= 1599 and 0 <= j < n; 0 elsewhere (and
/// before BuildSineTable).
int32_t SineEntry(int n, int j);

/// Step 6 of a frame, first half: the bins of every channel below ChannelCount whose
/// spectrum is on and whose trace has at least 17 points; every other channel has none.
void ComputeSpectrum();

/// x of bar j of a channel c with k bins: (790 x (k - j)) div k + c.
int32_t SpectrumBarX(int c, int j, int k);

/// What the painter draws after the bars: the peak marker of the current channel.
struct SpectrumMarker {
    bool shown = false;
    int channel = 0;
    int32_t x = 0;
};
/// Step 6, second half, without the painting: reads the current channel's bars (the
/// periods under vertical line 2 and under the marker, the marker one fifth of its way,
/// at least a pixel, toward the peak), then hands over: line 2 to x = 400 when the
/// period read-out starts, and while it shows, the keys move line 2 and line 1 has no
/// hit box. Returns the marker to draw.
SpectrumMarker ReadSpectrum();

}  // namespace norvi
