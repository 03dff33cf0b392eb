#include "core/display/trace_points.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/display/trace_window.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/picture_geometry.h"
#include "core/state/program_globals.h"
#include "core/state/wrap_math.h"

namespace norvi {

TraceState g_trace;

namespace {

constexpr int32_t kCentreY = 250;
constexpr int32_t kLaneBottom = 498;
constexpr int32_t kLaneHigh = 12;

PointWindow windowOf(int32_t n) {
    PointWindow w;
    w.left = g_drives.ScreenLeft;
    w.right = g_drives.ScreenRight;
    w.width = WaveformHalfPixels();
    w.zoom = ZoomPercent();
    w.n = RecordLive() ? n : StoredWindowSamples(n, w.zoom);
    w.unit = w.zoom / 100;
    if (w.unit < 1) w.unit = 1;  // StoredWindowSamples never lowers Z below 100; kept safe
    w.step = w.width > 0 && w.n > 0 ? (w.n - 1) / w.width + 1 : 1;
    constexpr int64_t kNarrow = int64_t(1) << 30;
    const int64_t widest = (int64_t(w.right) - w.left) * (int64_t(w.n) + 1);
    w.narrow = widest < kNarrow && widest > -kNarrow && w.left > -kNarrow && w.left < kNarrow && w.right > -kNarrow &&
               w.right < kNarrow;
    return w;
}

// A window with points to draw: a waveform area at least one pixel wide and N >= 1.
bool drawable(const PointWindow& w) { return w.width > 0 && w.n > 0; }

// Channel c's ring marks, for the current channel while stored data is viewed: a mark
// within u samples of a point puts the mark at that point's x (the last match wins).
class RingMarks {
public:
    /// The marks of channel c as the record has them.
    RingMarks(int c, const PointWindow& w)
        : RingMarks(c == g_drives.CurrentChannel && ChannelAcquiring(c) && !RecordLive(), g_drives.RingMark1[c],
                    g_drives.RingMark2, w) {}
    /// Marks at the ring positions mark1 and mark2, or none when off.
    RingMarks(bool on, uint32_t mark1, uint32_t mark2, const PointWindow& w)
        : on_(on), unit_(uint32_t(w.unit)), mark1_(on ? aligned(mark1) : 0), mark2_(on ? aligned(mark2) : 0) {}

    void check(uint32_t idx, int32_t x) const {
        if (!on_) return;
        const uint32_t b = aligned(idx);
        if (near(mark1_, b)) {
            g_trace.mark1X = x;
            g_trace.mark1Pending = true;
        }
        if (near(mark2_, b)) {
            g_trace.mark2X = x;
            g_trace.mark2Pending = true;
        }
    }

private:
    uint32_t aligned(uint32_t position) const { return position / unit_ * unit_ & kRingMask; }
    bool near(uint32_t a, uint32_t b) const { return ((a >= b ? a - b : b - a) & kRingMask) <= unit_; }

    bool on_;
    uint32_t unit_;
    uint32_t mark1_, mark2_;
};

// Point i of a trace drawn as a polyline: the first two only move the pen, the third
// starts the line at the left edge, and the one at N - 1 or later ends it at the right
// edge. False once the trace is finished.
bool drawPoint(TracePath& path, TraceExtremes* extremes, const PointWindow& w, int64_t i, int32_t x, int32_t y) {
    if (i < 2) {
        path.moveTo(x, y);
    } else if (i == 2) {
        path.moveTo(w.left - 1, y);
        path.lineTo(x, y);
        if (extremes) extremes->add(y);
    } else if (i >= int64_t(w.n) - 1) {
        path.lineTo(w.right, y);
        return false;
    } else {
        path.lineTo(x, y);
        if (extremes) extremes->add(y);
    }
    return true;
}

int32_t laneY(int lane, bool high) {
    const int32_t low = sub32(kLaneBottom - kLaneSpacing * lane, g_trace.laneOffset);
    return high ? low - kLaneHigh : low;
}

bool levelScaled(int c) { return (uint32_t(g_drives.LevelScaleMask) >> (c & 31) & 1) != 0; }

// One pixel toward target.
void stepToward(int& line, int32_t target) {
    if (line < target) ++line;
    else if (line > target) --line;
}

}  // namespace

void TracePath::moveTo(int32_t x, int32_t y) {
    points[0] = {x, y};
    count = 1;
}

void TracePath::lineTo(int32_t x, int32_t y) {
    if (count == 0) count = 1;  // from the origin, like a pen that never moved
    if (count < kPathRoom) points[count++] = {x, y};
}

void TraceExtremes::add(int32_t y) {
    if (!set) {
        set = true;
        lowest = highest = y;
    } else if (y > lowest) {
        lowest = y;
    } else if (y < highest) {
        highest = y;
    }
}

PointWindow ChannelWindow(int c) {
    const PointWindow w = windowOf(ChannelAcquiring(c) ? DisplayDipNumber() : WaveformHalfPixels());
    g_trace.windowPoints = w.n;
    g_trace.windowZoom = w.zoom;
    return w;
}

PointWindow DiffWindow() { return windowOf(DisplayDipNumber()); }

RingIndexer::RingIndexer(uint32_t windowEnd, const PointWindow& w)
    : unit_(uint32_t(w.unit)), step_(uint32_t(w.step)), zoom_(w.zoom),
      base_(unit_ == 1 ? windowEnd - 2 : (windowEnd - 2) / unit_ * unit_), span_(uint32_t(mul32(w.n, w.zoom) / 100)) {}

PointXWalk::PointXWalk(const PointWindow& w) : w_(w), walking_(w.narrow && w.n >= 1 && w.right > w.left) {
    if (!walking_) return;
    const int32_t add = (w.right - w.left) * w.step;  // narrow: inside 32 bits
    addQuotient_ = add / w.n;
    addRemainder_ = add % w.n;
}

int32_t PointXWalk::next(int32_t i) {
    if (!walking_ || i < 1) return PointX(w_, i);
    if (!started_) {
        started_ = true;
        const int32_t numerator = (w_.right - w_.left) * (i - 1);
        quotient_ = numerator / w_.n;
        remainder_ = numerator % w_.n;
    } else {
        quotient_ += addQuotient_;
        remainder_ += addRemainder_;
        if (remainder_ >= w_.n) {
            remainder_ -= w_.n;
            ++quotient_;
        }
    }
    const int32_t x = w_.left + quotient_;
    return x >= w_.right - 1 ? w_.right - 1 : x;
}

uint32_t PointRingIndex(uint32_t windowEnd, const PointWindow& w, int32_t k) { return RingIndexer(windowEnd, w).at(k); }

int32_t PointX(const PointWindow& w, int32_t i) {
    if (w.n < 1) return w.left;
    if (w.narrow && i >= 0 && i <= w.n + 1) {
        const int32_t x = w.left + (w.right - w.left) * (i - 1) / w.n;
        return x >= w.right - 1 ? w.right - 1 : x;
    }
    // In 64 bits: the same x wherever 32 bits hold the product, and no wrap where a
    // capture file's huge window would overflow them.
    const int64_t x = int64_t(w.left) + (int64_t(w.right) - w.left) * (int64_t(i) - 1) / w.n;
    return x >= int64_t(w.right) - 1 ? w.right - 1 : int32_t(x);
}

namespace {

// Everything an analogue trace is built from but its samples.
struct TraceInputs {
    PointWindow w;
    uint32_t end = 0;
    int32_t offset = 0;
    bool acquiring = false, scaled = false, inverted = false;
    bool marksOn = false;
    uint32_t ringMark1 = 0, ringMark2 = 0;
    bool operator==(const TraceInputs&) const = default;
};

// The last analogue trace built for a channel: what it was built from (its inputs and
// the window's samples) and all it gave (path, extremes, drawn y values, ring marks). A
// trace built from the same again gives the same, so it is taken from here: a paused or
// idle picture then costs no trace building frame after frame.
struct BuiltTrace {
    bool valid = false;
    TraceInputs inputs;
    uint32_t sampleCount = 0;
    uint8_t samples[kTracePointRoom + 4] = {};
    TracePath path;
    TraceExtremes extremes;
    int32_t pointCount = 0;
    int32_t points[kTracePointRoom] = {};
    bool mark1 = false, mark2 = false;
    int32_t mark1X = 0, mark2X = 0;
};
BuiltTrace builtTraces[kMaxChannels];

// The samples a window's points read, when they lie side by side in the ring (no zoom,
// no step): points 3 to N + 1, copied to out. False for any other window.
bool windowSamples(int c, const PointWindow& w, uint32_t end, uint8_t* out, uint32_t& count) {
    if (w.zoom != 100 || w.step != 1 || w.n < 1 || w.n > kTracePointRoom) return false;
    const uint32_t first = RingIndexer(end, w).at(3);
    count = uint32_t(std::max(w.n + 1, 3) - 3 + 1);
    const uint32_t toEnd = std::min<uint32_t>(count, kRingSize - first);
    std::memcpy(out, &g_drives.Ring[c][first], toEnd);
    std::memcpy(out + toEnd, &g_drives.Ring[c][0], count - toEnd);
    return true;
}

// Builds channel c's trace from in and the ring alone: a last build of the same inputs
// and the same window samples therefore gives the same (an input that is not in
// TraceInputs must not be read here).
void buildAnalogueTrace(int c, const TraceInputs& in, TracePath& path, TraceExtremes& extremes) {
    const T_ssDrives_& r = g_drives;
    const PointWindow& w = in.w;
    const bool acquiring = in.acquiring;
    const bool scaled = in.scaled;
    const bool inverted = in.inverted;
    const int32_t offset = in.offset;
    const uint32_t end = in.end;
    const RingMarks marks(in.marksOn, in.ringMark1, in.ringMark2, w);
    const RingIndexer indexer(end, w);
    PointXWalk xs(w);
    int32_t& count = g_trace.tracePointCount[c];
    for (int64_t i = 0; i < int64_t(w.n) + 2; i += w.step) {
        const int32_t point = int32_t(i);
        const uint32_t idx = indexer.at(acquiring && point < 3 ? 3 : point);
        const int32_t x = xs.next(point);
        int32_t y;
        if (!acquiring) {
            y = mul32(2, offset);  // a channel without data lies flat
        } else {
            const int32_t v = SampleLevel(r.Ring[c][idx]);
            if (scaled)
                y = inverted ? 2 * v : kPictureBottom - 2 * v;
            else
                y = sub32(mul32(2, sub32(kCentreY, offset)), v);  // inversion does not apply
        }
        if (count < kTracePointRoom) g_trace.tracePoints[c][count++] = y;
        if (acquiring) marks.check(idx, x);
        if (!drawPoint(path, &extremes, w, i, x, y)) break;
    }
}

}  // namespace

void BuildAnalogueTrace(int c, const PointWindow& w, TracePath& path, TraceExtremes& extremes) {
    path.count = 0;
    extremes = {};
    if (!drawable(w) || c < 0 || c >= kMaxChannels) return;
    const T_ssDrives_& r = g_drives;
    TraceInputs in;
    in.w = w;
    in.acquiring = ChannelAcquiring(c);
    in.end = r.WindowEnd[c];  // read only for a channel with data: a flat line does not move
    in.offset = r.ChannelOffset[c];
    in.scaled = levelScaled(c);
    in.inverted = (g_display.invert[c] & 1) != 0;
    in.marksOn = c == r.CurrentChannel && in.acquiring && !RecordLive();
    in.ringMark1 = in.marksOn ? r.RingMark1[c] : 0;
    in.ringMark2 = in.marksOn ? r.RingMark2 : 0;

    TraceInputs key = in;
    if (!key.acquiring) key.end = 0;
    BuiltTrace& built = builtTraces[c];
    static uint8_t samples[kTracePointRoom + 4];
    uint32_t sampleCount = 0;
    const bool comparable = !in.acquiring || windowSamples(c, w, in.end, samples, sampleCount);
    int32_t& count = g_trace.tracePointCount[c];
    if (comparable && built.valid && built.inputs == key && built.sampleCount == sampleCount &&
        std::memcmp(built.samples, samples, sampleCount) == 0) {
        path.count = built.path.count;
        std::copy(built.path.points, built.path.points + built.path.count, path.points);
        extremes = built.extremes;
        for (int32_t k = 0; k < built.pointCount && count < kTracePointRoom; ++k)
            g_trace.tracePoints[c][count++] = built.points[k];
        if (built.mark1) {
            g_trace.mark1X = built.mark1X;
            g_trace.mark1Pending = true;
        }
        if (built.mark2) {
            g_trace.mark2X = built.mark2X;
            g_trace.mark2Pending = true;
        }
        return;
    }

    const int32_t countBefore = count;
    const bool mark1Before = g_trace.mark1Pending, mark2Before = g_trace.mark2Pending;
    g_trace.mark1Pending = g_trace.mark2Pending = false;
    buildAnalogueTrace(c, in, path, extremes);
    built.valid = comparable;
    if (!comparable) {
        g_trace.mark1Pending = g_trace.mark1Pending || mark1Before;
        g_trace.mark2Pending = g_trace.mark2Pending || mark2Before;
        return;
    }
    built.inputs = key;
    built.sampleCount = sampleCount;
    std::memcpy(built.samples, samples, sampleCount);
    built.path.count = path.count;
    std::copy(path.points, path.points + path.count, built.path.points);
    built.extremes = extremes;
    built.pointCount = count - countBefore;
    std::copy(g_trace.tracePoints[c] + countBefore, g_trace.tracePoints[c] + count, built.points);
    built.mark1 = g_trace.mark1Pending;
    built.mark2 = g_trace.mark2Pending;
    built.mark1X = g_trace.mark1X;
    built.mark2X = g_trace.mark2X;
    g_trace.mark1Pending = g_trace.mark1Pending || mark1Before;
    g_trace.mark2Pending = g_trace.mark2Pending || mark2Before;
}

void BuildDigitalLanes(int c, const PointWindow& w, TracePath (&lanes)[kDigitalLanes]) {
    for (TracePath& lane : lanes) lane.count = 0;
    if (!drawable(w) || c < 0 || c >= kMaxChannels) return;
    const T_ssDrives_& r = g_drives;
    const uint32_t end = r.WindowEnd[c];
    const RingMarks marks(c, w);
    const RingIndexer indexer(end, w);
    PointXWalk xs(w);
    uint32_t levels = 0;
    for (int64_t i = 0; i < int64_t(w.n) + 2; i += w.step) {
        const int32_t point = int32_t(i);
        const uint32_t idx = indexer.at(point);
        const uint32_t bits = uint32_t(r.Ring[c][idx] - 1) & 0x7F;
        const int32_t x = xs.next(point);
        marks.check(idx, x);
        if (i == 0) {
            levels = bits;
            for (int b = 0; b < kDigitalLanes; ++b) lanes[b].moveTo(w.left, laneY(b, levels >> b & 1));
        } else if (i >= int64_t(w.n) - 1) {
            for (int b = 0; b < kDigitalLanes; ++b) lanes[b].lineTo(w.right, laneY(b, levels >> b & 1));
            break;
        } else if (const uint32_t changed = bits ^ levels) {
            for (int b = 0; b < kDigitalLanes; ++b) {
                if (!(changed >> b & 1)) continue;
                lanes[b].lineTo(x, laneY(b, levels >> b & 1));  // the run at the old level
                lanes[b].lineTo(x, laneY(b, bits >> b & 1));    // the edge
            }
            levels = bits;
        }
    }
}

bool DiffTraceShown() {
    const T_ssDrives_& r = g_drives;
    return (r.DiffOn & 1) != 0 && ChannelAcquiring(r.DiffChannelA & 7) && ChannelAcquiring(r.DiffChannelB & 7);
}

void BuildDiffTrace(TracePath& path) {
    path.count = 0;
    const T_ssDrives_& r = g_drives;
    const int a = r.DiffChannelA & 7;
    const int b = r.DiffChannelB & 7;
    const PointWindow w = DiffWindow();
    if (!drawable(w)) return;
    const int32_t scaleA = levelScaled(a) ? 2 : 1;
    const int32_t scaleB = levelScaled(b) ? 2 : 1;
    const RingIndexer indexA(r.WindowEnd[a], w), indexB(r.WindowEnd[b], w);
    PointXWalk xs(w);
    for (int64_t i = 0; i < int64_t(w.n) + 2; i += w.step) {
        const int32_t point = int32_t(i);
        const int32_t va = SampleLevel(r.Ring[a][indexA.at(point)]) * scaleA;
        const int32_t vb = SampleLevel(r.Ring[b][indexB.at(point)]) * scaleB;
        if (!drawPoint(path, nullptr, w, i, xs.next(point), va - vb + kCentreY)) break;
    }
}

void AutoMeasure(const TraceExtremes& extremes) {
    if (!extremes.set) return;
    TraceState& t = g_trace;
    t.avgBottom64 = add32(t.avgBottom64, sub32(extremes.lowest, t.avgBottom64 / 64));
    t.avgTop64 = add32(t.avgTop64, sub32(extremes.highest, t.avgTop64 / 64));
    DisplayState& d = g_display;
    if (g_drives.TimeSizeAdj >= kFirstSlowTimebase) d.measureMode = 0;
    switch (d.measureMode & 3) {
    case 1:
        stepToward(d.hCursorY[0], t.avgBottom64 / 64);
        stepToward(d.hCursorY[1], t.avgTop64 / 64);
        break;
    case 2: stepToward(d.hCursorY[1], t.avgTop64 / 64); break;
    case 3: stepToward(d.hCursorY[0], t.avgBottom64 / 64); break;
    default: break;
    }
}

}  // namespace norvi
