#include "core/display/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/display/trace_points.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/picture_geometry.h"
#include "core/state/program_globals.h"
#include "core/state/spectrum_periods.h"

namespace norvi {

SpectrumState g_spectrum;

namespace {

constexpr int kTrailingPoints = 7;   // M = points - 7
constexpr int kFewestCorrelated = 10;
constexpr int kFineSteps = 40;       // periods step by d div 40, at least 1
constexpr int kMagnitudeDivisor = 5;
constexpr int kPeriodPixels = 800;   // a period in points is turned into pixels across 800
constexpr int kGlideFraction = 5;
constexpr int kHandOverLineX = 400;  // vertical line 2 when the period read-out starts

// The sine rows, one after the other. A row of a period below 64 is repeated to a block
// of whole periods of at least 64 entries, and every row is padded with zeros to a
// multiple of 8: the correlation then runs over long runs of 8 products at a time, which
// the compiler turns into vector multiply-adds. Entries lie within -100..100; 2.6 MB in
// all, where rows of 2,000 words would take 16 MB.
constexpr int kShortestBlock = 64;
constexpr int kLanes = 8;
constexpr int blockOf(int n) { return n >= kShortestBlock ? n : (kShortestBlock + n - 1) / n * n; }
constexpr int paddedOf(int n) { return (blockOf(n) + kLanes - 1) / kLanes * kLanes; }
constexpr int rowsLength() {
    int length = 0;
    for (int n = 2; n < kSineRows; ++n) length += paddedOf(n);
    return length;
}
int16_t sineEntries[rowsLength()];
int32_t rowStart[kSineRows];
bool sineBuilt = false;

// Trace values within this bound keep every sum of a frame (at most 1,993 products of at
// most 100 times the value) inside 32 bits, so that sums in any order are exact.
constexpr int32_t kNarrowValue = 10000;

// The points of the channel being correlated, with room for a last block read past its end.
int16_t narrowPoints[kTracePointRoom + kLanes];

// sum over i < 8 x groups of a[i] x b[i]; the trip count a multiple of 8 lets the
// compiler vectorize it without a scalar tail.
int32_t dotOctets(const int16_t* a, const int16_t* b, int groups) {
    const unsigned n = kLanes * unsigned(groups);
    int32_t sum = 0;
    for (unsigned i = 0; i < n; ++i) sum += int32_t(a[i]) * int32_t(b[i]);
    return sum;
}

// sum over r < m div d and k < d of points[r d + k] x row d[k], for narrow points: block
// after block of whole periods (the row's zero padding drops the points past a block),
// then the last whole periods that fill no block.
int32_t narrowPeriodSum(int32_t m, int32_t d) {
    const int16_t* row = sineEntries + rowStart[d];
    const int32_t length = (m / d) * d;
    const int32_t block = blockOf(d);
    const int groups = paddedOf(d) / kLanes;
    int32_t sum = 0;
    int32_t i = 0;
    for (; i + block <= length; i += block) sum += dotOctets(narrowPoints + i, row, groups);
    for (int32_t k = 0; i + k < length; ++k) sum += int32_t(narrowPoints[i + k]) * int32_t(row[k]);
    return sum;
}

// The same sum for any points, wrapping in 32 bits as the products and adds of the
// trace order do.
int32_t widePeriodSum(const int32_t* points, int32_t m, int32_t d) {
    const int16_t* row = sineEntries + rowStart[d];
    const int32_t length = (m / d) * d;
    uint32_t sum = 0;
    for (int32_t i = 0; i < length; ++i) sum += uint32_t(points[i]) * uint32_t(int32_t(row[i % d]));
    return int32_t(sum);
}

void computeChannel(int c) {
    const int32_t points = std::min(g_trace.tracePointCount[c], kTracePointRoom);
    const int32_t m = points - kTrailingPoints;
    if (m < kFewestCorrelated) return;
    const int32_t* trace = g_trace.tracePoints[c];
    bool narrow = true;
    for (int32_t i = 0; i < points; ++i) {
        narrow = narrow && trace[i] >= -kNarrowValue && trace[i] <= kNarrowValue;
        narrowPoints[i] = int16_t(trace[i]);
    }
    std::fill(narrowPoints + points, std::end(narrowPoints), int16_t(0));
    int32_t j = 0;
    for (int32_t d = 2; d < m && j < kSpectrumBinRoom; ++j) {
        const int32_t step = std::max(1, d / kFineSteps);
        // Rows of periods from 1,600 on hold zeros only.
        const int32_t sum = d >= kSineRows ? 0 : narrow ? narrowPeriodSum(m, d) : widePeriodSum(trace, m, d);
        g_spectrum.spectrumMagnitude[c][j] = std::abs(sum / kMagnitudeDivisor) / m;
        g_spectrum.spectrumPeriod[c][j] = d;
        d += step;
    }
    g_spectrum.spectrumBins[c] = j;
}

}  // namespace

void BuildSineTable() {
    if (sineBuilt) return;
    // pi as a float holds 3.14159274..., a little above pi: a quarter period lands just
    // past the sine's top, whose 100 x sin() truncates to 99.
    const double pi = double(3.1415927f);
    int32_t start = 0;
    for (int n = 2; n < kSineRows; ++n) {
        const int half = n / 2;
        rowStart[n] = start;
        int16_t* row = sineEntries + start;
        for (int j = 0; j < n; ++j) row[j] = int16_t(100.0 * std::sin(double(j) * pi / double(half)));
        for (int j = n; j < blockOf(n); ++j) row[j] = row[j - n];
        start += paddedOf(n);  // the padding stays 0
    }
    sineBuilt = true;
}

int32_t SineEntry(int n, int j) {
    if (!sineBuilt || n < 2 || n >= kSineRows || j < 0 || j >= n) return 0;
    return sineEntries[rowStart[n] + j];
}

void ComputeSpectrum() {
    std::fill(std::begin(g_spectrum.spectrumBins), std::end(g_spectrum.spectrumBins), 0);
    const int channels = std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels);
    for (int c = 0; c < channels; ++c)
        if (g_settings.spectrumOn[c] & 1) computeChannel(c);
}

int32_t SpectrumBarX(int c, int j, int k) { return (kSpectrumRightX * (k - j)) / k + c; }

SpectrumMarker ReadSpectrum() {
    SpectrumPeriods& p = g_spectrumPeriods;
    DisplayState& display = g_display;
    SpectrumMarker marker;
    p.spectrumPeriodPx = 0;
    p.markerPeriodPx = 0;
    const int32_t current = g_drives.CurrentChannel;
    const int32_t k = current >= 0 && current < kMaxChannels ? g_spectrum.spectrumBins[current] : 0;
    if (k > 0) {
        int32_t prev = kPictureWidth, best = 0, peakX = 0, atLine = 0, atMarker = 0;
        for (int32_t j = 0; j < k; ++j) {
            const int32_t x = SpectrumBarX(current, j, k);
            const int32_t period = g_spectrum.spectrumPeriod[current][j];
            if (display.vCursor2X < prev && display.vCursor2X >= x) atLine = period;
            if (display.spectrumMarkerX < prev && display.spectrumMarkerX >= x) atMarker = period;
            prev = x;
            const int32_t magnitude = g_spectrum.spectrumMagnitude[current][j];
            if (magnitude >= best) {  // a later bin of equal height wins
                best = magnitude;
                peakX = x;
            }
        }
        if (atLine != 0) {
            const int32_t points = g_trace.tracePointCount[current];
            p.spectrumPeriodPx = atLine * kPeriodPixels / points;
            p.markerPeriodPx = atMarker * kPeriodPixels / points;
            // A fifth of the way per frame, at least a pixel, never past the peak.
            const int32_t glide = std::max(1, std::abs(display.spectrumMarkerX - peakX) / kGlideFraction);
            if (display.spectrumMarkerX < peakX) display.spectrumMarkerX += glide;
            else if (display.spectrumMarkerX > peakX) display.spectrumMarkerX -= glide;
            marker = {true, current, display.spectrumMarkerX};
        }
    }
    if (p.lastSpectrumPeriodPx == 0 && p.spectrumPeriodPx != 0) display.vCursor2X = kHandOverLineX;
    p.lastSpectrumPeriodPx = p.spectrumPeriodPx;
    if (p.spectrumPeriodPx != 0) display.cursorFlags |= 2;
    SetElementActive(kVertical1Element, p.spectrumPeriodPx == 0);
    return marker;
}

}  // namespace norvi
