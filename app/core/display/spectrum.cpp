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

// The sine table proper: rows 2..1599 of n entries each, one after the other. Every entry
// lies within -100..100, so a byte holds it: 1.25 MB where rows of 2,000 words would
// take 16 MB.
constexpr int rowStart(int n) { return n * (n - 1) / 2 - 1; }
int8_t sineEntries[rowStart(kSineRows)];
bool sineBuilt = false;

// The periods of the bins, the same for every trace: 2, 3, ... 40, then d + d div 40.
constexpr int nextPeriod(int d) { return d + std::max(1, d / kFineSteps); }
constexpr int countPeriods(int below) {
    int n = 0;
    for (int d = 2; d < below; d = nextPeriod(d)) ++n;
    return n;
}
// Bins of periods from 1,600 on correlate with rows of zeros.
constexpr int kRowPeriods = countPeriods(kSineRows);

// For the correlation, the row of each bin's period repeated over a whole trace: a sum is
// then one run of products over the trace from its start, which the compiler turns into
// vector multiply-adds. 2,000 entries of 16 bits for each of the 210 periods: 840 kB.
int16_t correlationRows[kRowPeriods][kTracePointRoom];

// Trace values within this bound keep every sum (at most 1,993 products of at most 100
// times the value) inside 32 bits, so that a sum in any order is exact.
constexpr int32_t kNarrowValue = 10000;

// The traces being correlated, as 16-bit values while they are narrow.
struct Correlated {
    int count = 0;
    int channel[8];
    int32_t m[8];
    bool narrow[8];
    int16_t points[8][kTracePointRoom];
};
Correlated correlated;

constexpr int kLanes = 8;


// sum over r < m div d and k < d of points[r d + k] x row d[k], for any points, wrapping
// in 32 bits as the products and adds in trace order do.
int32_t widePeriodSum(const int32_t* points, int32_t m, int32_t d) {
    const int8_t* row = sineEntries + rowStart(d);
    uint32_t sum = 0;
    for (int32_t r = 0; r < m / d; ++r, points += d)
        for (int32_t k = 0; k < d; ++k) sum += uint32_t(points[k]) * uint32_t(int32_t(row[k]));
    return int32_t(sum);
}

// The channels whose spectrum is computed this frame, with their traces made narrow.
void gatherTraces() {
    correlated.count = 0;
    const int channels = std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels);
    for (int c = 0; c < channels; ++c) {
        if ((g_settings.spectrumOn[c] & 1) == 0) continue;
        const int32_t points = std::min(g_trace.tracePointCount[c], kTracePointRoom);
        const int32_t m = points - kTrailingPoints;
        if (m < kFewestCorrelated) continue;
        const int slot = correlated.count++;
        const int32_t* trace = g_trace.tracePoints[c];
        bool narrow = true;
        for (int32_t i = 0; i < m; ++i) {
            narrow = narrow && trace[i] >= -kNarrowValue && trace[i] <= kNarrowValue;
            correlated.points[slot][i] = int16_t(trace[i]);
        }
        correlated.channel[slot] = c;
        correlated.m[slot] = m;
        correlated.narrow[slot] = narrow;
    }
}

// Period by period, every channel in turn: a period's row is read once a frame. Compiled
// into each copy of the correlation below.
__attribute__((always_inline)) inline void correlateBinsBody() {
    const int32_t longest = *std::max_element(correlated.m, correlated.m + correlated.count);
    int b = 0;
    for (int32_t d = 2; d < longest && b < kSpectrumBinRoom; d = nextPeriod(d), ++b) {
        for (int slot = 0; slot < correlated.count; ++slot) {
            const int32_t m = correlated.m[slot];
            if (d >= m) continue;
            const int c = correlated.channel[slot];
            int32_t sum = 0;  // rows of periods from 1,600 on hold zeros only
            if (d < kSineRows && correlated.narrow[slot]) {
                // Over whole periods only; eight products at a time, then the rest.
                const int16_t* a = correlated.points[slot];
                const int16_t* row = correlationRows[b];
                const unsigned length = unsigned((m / d) * d);
                const unsigned octets = length / kLanes * kLanes;
                for (unsigned i = 0; i < octets; ++i) sum += int32_t(a[i]) * int32_t(row[i]);
                for (unsigned i = octets; i < length; ++i) sum += int32_t(a[i]) * int32_t(row[i]);
            } else if (d < kSineRows) {
                sum = widePeriodSum(g_trace.tracePoints[c], m, d);
            }
            g_spectrum.spectrumMagnitude[c][b] = std::abs(sum / kMagnitudeDivisor) / m;
            g_spectrum.spectrumPeriod[c][b] = d;
            g_spectrum.spectrumBins[c] = b + 1;
        }
    }
}

void correlateBinsPlain() { correlateBinsBody(); }

// On x86-64 the correlation also exists as an AVX2 copy, used where the processor has it:
// twice the products per instruction, and none of the slowdown SSE code suffers once the
// painter's AVX code has left the vector registers' upper halves in use (which made the
// correlation take twice as long after a frame was painted). The copy is chosen on first
// use, not by the loader, whose early choice runs before a sanitizer's run time is up.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void correlateBinsAvx2() { correlateBinsBody(); }
void (*chooseCorrelation())() { return __builtin_cpu_supports("avx2") ? &correlateBinsAvx2 : &correlateBinsPlain; }
#else
void (*chooseCorrelation())() { return &correlateBinsPlain; }
#endif

void correlateBins() {
    static void (*const correlation)() = chooseCorrelation();
    correlation();
}

}  // namespace

void BuildSineTable() {
    if (sineBuilt) return;
    // pi as a float holds 3.14159274..., a little above pi: a quarter period lands just
    // past the sine's top, whose 100 x sin() truncates to 99.
    const double pi = double(3.1415927f);
    for (int n = 2; n < kSineRows; ++n) {
        const int half = n / 2;
        int8_t* row = sineEntries + rowStart(n);
        for (int j = 0; j < n; ++j) row[j] = int8_t(100.0 * std::sin(double(j) * pi / double(half)));
    }
    int b = 0;
    for (int d = 2; d < kSineRows; d = nextPeriod(d), ++b)
        for (int i = 0; i < kTracePointRoom; ++i) correlationRows[b][i] = sineEntries[rowStart(d) + i % d];
    sineBuilt = true;
}

int32_t SineEntry(int n, int j) {
    if (!sineBuilt || n < 2 || n >= kSineRows || j < 0 || j >= n) return 0;
    return sineEntries[rowStart(n) + j];
}

void ComputeSpectrum() {
    std::fill(std::begin(g_spectrum.spectrumBins), std::end(g_spectrum.spectrumBins), 0);
    gatherTraces();
    if (correlated.count > 0) correlateBins();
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
