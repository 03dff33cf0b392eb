#pragma once
// The points of the picture's traces: which ring samples of a channel's window become
// points, where they lie on the picture, and the polylines of analogue channels, of the
// seven lanes of a digital channel and of the differential trace, built into fixed
// buffers (nothing is allocated per frame). Also the per-frame results the read-outs and
// the spectrum use: the drawn y values, the window of the last channel, the ring marks'
// places and the running averages of the automatic measurement. Qt-free.

#include <climits>
#include <cstdint>

#include "common/t_ss_drives.h"
#include "core/state/wrap_math.h"

namespace norvi {

inline constexpr int kTracePointRoom = 2000;
inline constexpr int kDigitalLanes = 7;
inline constexpr int kLaneSpacing = 17;                            // y between two lanes
inline constexpr int kLaneOffsetStep = kDigitalLanes * kLaneSpacing;  // 119 per digital channel
// A lane turns at most twice per point.
inline constexpr int kPathRoom = 2 * kTracePointRoom + 4;

/// What the trace drawing keeps; a test resets it with g_trace = {}.
struct TraceState {
    int32_t tracePoints[8][kTracePointRoom] = {};  // y of each analogue point drawn this frame
    int32_t tracePointCount[8] = {};
    int32_t windowPoints = 0;  // N of the last channel drawn
    int32_t windowZoom = 100;  // Z of the last channel drawn
    int32_t laneOffset = 0;    // lanes of the next digital channel sit this much higher
    int32_t avgBottom64 = 0;   // 64 x running average of the current channel's largest y
    int32_t avgTop64 = 0;      // 64 x running average of its smallest y
    int32_t mark1X = 0, mark2X = 0;  // where RingMark1 and RingMark2 fell this frame
    bool mark1Pending = false, mark2Pending = false;
};
extern TraceState g_trace;

/// A channel's window for this frame: L, R, W = 2 (R - L), N points at zoom Z (the window
/// spans N x Z / 100 samples), u = Z div 100 and the point step s = (N - 1) div W + 1.
struct PointWindow {
    int32_t left = 0, right = 0, width = 0;
    int32_t n = 0, zoom = 100, unit = 1, step = 1;
    bool narrow = false;  // L, R and (R - L) x (N + 1) well inside 32 bits: x needs no wider arithmetic
    bool operator==(const PointWindow&) const = default;
};

struct PathPoint {
    int32_t x, y;
    bool operator==(const PathPoint&) const = default;
};

/// A polyline: the pen's last move followed by the points it was drawn to.
struct TracePath {
    int count = 0;
    PathPoint points[kPathRoom];
    void moveTo(int32_t x, int32_t y);
    void lineTo(int32_t x, int32_t y);
};

/// The lowest (largest y) and highest (smallest y) points a trace was drawn to.
struct TraceExtremes {
    bool set = false;
    int32_t lowest = 0, highest = 0;
    void add(int32_t y);
};

/// Channel c's window: N = DipNumber for an acquiring channel, else W; Z = ZoomPercent;
/// stored data through StoredWindowSamples. Kept in windowPoints and windowZoom.
PointWindow ChannelWindow(int c);
/// The window of the differential trace: N = DipNumber, Z as for a channel.
PointWindow DiffWindow();
/// Ring index of point k of a window ending at windowEnd, aligned to u and to s.
uint32_t PointRingIndex(uint32_t windowEnd, const PointWindow& w, int32_t k);

/// PointRingIndex of the points of one window, with what does not depend on k worked
/// out once.
class RingIndexer {
public:
    RingIndexer(uint32_t windowEnd, const PointWindow& w);
    uint32_t at(int32_t k) const {
        // Without zoom and step the alignments and the scaling by Z / 100 change nothing.
        const bool plain = zoom_ == 100 && k >= 0 && k <= INT32_MAX / 100;
        const int32_t along = plain ? k : mul32(k, zoom_) / 100;
        const uint32_t idx = (base_ + uint32_t(along) - span_) & kRingMask;
        return step_ == 1 ? idx : idx / step_ * step_;
    }

private:
    uint32_t unit_, step_;
    int32_t zoom_;
    uint32_t base_, span_;
};

/// PointX of the points i = 0, s, 2s, ... of a window in turn, each from the one before:
/// L + (R - L) x (i - 1) / N is kept as its quotient and remainder, which a step of s
/// points moves on by (R - L) x s / N without dividing. A window that is not narrow, or
/// runs right to left, takes PointX point by point.
class PointXWalk {
public:
    explicit PointXWalk(const PointWindow& w);
    /// x of point i, the next of the sequence.
    int32_t next(int32_t i);

private:
    const PointWindow& w_;
    bool walking_;
    bool started_ = false;
    int32_t addQuotient_ = 0, addRemainder_ = 0;
    int32_t quotient_ = 0, remainder_ = 0;
};
/// x of point i: L + (R - L) x (i - 1) / N, at most R - 1.
int32_t PointX(const PointWindow& w, int32_t i);

/// Channel c's analogue trace into path; its y values into tracePoints[c]; ring marks of
/// the current channel while paused; the extremes of the points drawn with a line.
void BuildAnalogueTrace(int c, const PointWindow& w, TracePath& path, TraceExtremes& extremes);
/// Digital channel c's seven lanes (bit b of (code - 1) is lane b) at laneOffset.
void BuildDigitalLanes(int c, const PointWindow& w, TracePath (&lanes)[kDigitalLanes]);
/// Whether the differential trace is drawn: DiffOn bit 0 and both channels acquiring.
bool DiffTraceShown();
/// The differential trace A - B around y = 250 (call only when DiffTraceShown).
void BuildDiffTrace(TracePath& path);
/// The automatic measurement after the current channel's trace: running averages of its
/// extremes, and the horizontal lines one pixel toward them by measureMode.
void AutoMeasure(const TraceExtremes& extremes);

}  // namespace norvi
