// ComposeTraces: grid and lines, the trigger window, then per channel its window end,
// markers, trace or lanes, ring marks and the automatic measurement, and last the
// differential trace. The points come from trace_points; this file draws them.
#include <algorithm>
#include <iterator>

#include "core/display/compose_frame.h"
#include "core/display/marker_elements.h"
#include "core/display/trace_points.h"
#include "core/display/trace_window.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/picture_geometry.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/spectrum_periods.h"

namespace norvi {
namespace {

// ---- Grid and measurement lines --------------------------------------------------

constexpr int kDivision = 50;
constexpr int kTickSpacing = 5;
constexpr int kCentreTickTop = 248, kCentreTickBottom = 253;  // ticks across the centre line
constexpr int kLineRoom = 1024;

constexpr Colour kHorizontal1Colour = rgb(100, 150, 0);
constexpr Colour kHorizontal2Colour = rgb(0, 150, 150);
constexpr Colour kVertical1Colour = rgb(150, 0, 150);
constexpr Colour kVertical2Colour = rgb(0, 0, 255);

// The grid's strokes, gathered into one fixed buffer and drawn in one call.
class Strokes {
public:
    void add(int x1, int y1, int x2, int y2) {
        if (count_ < kLineRoom) lines_[count_++] = Line{x1, y1, x2, y2};
    }
    std::span<const Line> all() const { return {lines_, size_t(count_)}; }
    void clear() { count_ = 0; }

private:
    Line lines_[kLineRoom];
    int count_ = 0;
};

void composeGrid(PictureCanvas& canvas, int left, int right) {
    static Strokes strokes;  // kept between frames: no allocation per frame
    strokes.clear();
    const int width = right - left;
    for (int k = 0; k <= width / kDivision && k < kLineRoom; ++k)
        strokes.add(left + kDivision * k, 0, left + kDivision * k, kPictureBottom);
    for (int y = 0; y <= kPictureBottom; y += kDivision) strokes.add(left, y, right, y);
    for (int k = 0; k < width / kTickSpacing && k < kLineRoom; ++k)
        strokes.add(left + kTickSpacing * k, kCentreTickTop, left + kTickSpacing * k, kCentreTickBottom);
    const int cx = left + width / 2;
    for (int y = 0; y < kPictureBottom; y += kTickSpacing) strokes.add(cx - 2, y, cx + 3, y);
    canvas.pen(SolidPen(GridColour(g_settings.background)));
    canvas.lines(strokes.all());
}

// Grid, centre ticks, horizontal lines 1 and 2, vertical line 1 (hidden while the
// spectrum's frequency read-out is on) and vertical line 2.
void composeGridAndLines(PictureCanvas& canvas) {
    const T_ssDrives_& r = g_drives;
    const DisplayState& d = g_display;
    const int left = r.ScreenLeft, right = r.ScreenRight;
    if (right > left) composeGrid(canvas, left, right);
    canvas.backgroundDone();

    // The line the arrow keys move is dashed.
    const bool line2Moved = (d.cursorFlags & 1) != 0;
    canvas.pen(line2Moved ? SolidPen(kHorizontal1Colour) : DashedPen(kHorizontal1Colour));
    canvas.line(left, d.hCursorY[0], right, d.hCursorY[0]);
    canvas.pen(line2Moved ? DashedPen(kHorizontal2Colour) : SolidPen(kHorizontal2Colour));
    canvas.line(left, d.hCursorY[1], right, d.hCursorY[1]);

    const bool vertical2Moved = (d.cursorFlags & 2) != 0;
    if (g_spectrumPeriods.spectrumPeriodPx == 0) {
        canvas.pen(vertical2Moved ? SolidPen(kVertical1Colour) : DashedPen(kVertical1Colour));
        canvas.line(r.TriggerX, 0, r.TriggerX, kPictureBottom);
    }
    canvas.pen(vertical2Moved ? DashedPen(kVertical2Colour) : SolidPen(kVertical2Colour));
    canvas.line(d.vCursor2X, 0, d.vCursor2X, kPictureBottom);
}

// ---- Channel markers ---------------------------------------------------------------

constexpr int kMarkerPen = 3;
constexpr int kCentreBelowTop = 8;  // a marker's centre line lies 8 below its element's y

// Trigger marker: chevrons at the outer ends pointing in (">--<"), or, while dragged,
// chevrons in the middle with strokes outside.
void composeTriggerShape(PictureCanvas& p, int x, int y, bool dragged) {
    if (!dragged) {
        p.line(x + 9, y, x + 14, y);
        p.line(x + 16, y, x + 21, y);
        p.line(x, y - 5, x + 6, y);
        p.line(x, y + 5, x + 6, y);
        p.line(x + 30, y - 5, x + 24, y);
        p.line(x + 30, y + 5, x + 24, y);
    } else {
        p.line(x, y, x + 7, y);
        p.line(x + 23, y, x + 30, y);
        p.line(x + 8, y - 5, x + 14, y);
        p.line(x + 8, y + 5, x + 14, y);
        p.line(x + 22, y - 5, x + 16, y);
        p.line(x + 22, y + 5, x + 16, y);
    }
}

// Zero-line marker: one stroke 20 - c pixels long, or, while dragged, a shorter stroke
// with an arrow head pointing left.
void composeZeroShape(PictureCanvas& p, int c, int x, int y, bool dragged) {
    if (!dragged) {
        p.line(x, y, x + 20 - c, y);
    } else {
        p.line(x + 20 - c, y, x + 9, y);
        p.line(x + 8, y - 6, x + 2, y);
        p.line(x + 8, y + 6, x + 2, y);
    }
}

// The trigger marker (trigger channel with its trigger on) and the zero-line marker
// (unless fixed ranges or inverted) of analogue channel c, with their screen elements.
void composeChannelMarkers(PictureCanvas& canvas, int c) {
    if (c < 0 || c > 7) return;
    canvas.pen(SolidPen(ChannelDrawColour(c), kMarkerPen));
    if (PlaceTriggerMarker(c)) {
        const ScreenElement& e = ScreenElementTable[kTriggerMarkerElement + c];
        composeTriggerShape(canvas, e.x, e.y + kCentreBelowTop, g_markerDrag.dragTrigger[c] != 0);
    }
    if (PlaceZeroMarker(c)) {
        const ScreenElement& e = ScreenElementTable[kZeroMarkerElement + c];
        composeZeroShape(canvas, c, e.x, e.y + kCentreBelowTop, g_markerDrag.dragOffset[c] != 0);
    }
}

// ---- Traces ------------------------------------------------------------------------

constexpr Colour kMark1Colour = rgb(40, 130, 60);
constexpr Colour kMark2Colour = rgb(80, 55, 65);
constexpr int kMark2Top = 75, kMark2Bottom = 425;

// The polylines of one frame, kept for the program's life: nothing is allocated per frame.
struct FramePaths {
    TracePath trace;
    TracePath lanes[kDigitalLanes];
};
FramePaths paths;

void composeRingMarks(PictureCanvas& canvas) {
    TraceState& t = g_trace;
    if (t.mark1Pending) {
        canvas.pen(DashedPen(kMark1Colour));
        canvas.line(t.mark1X, 0, t.mark1X, kPictureBottom);
    }
    if (t.mark2Pending) {
        canvas.pen(DashedPen(kMark2Colour));
        canvas.line(t.mark2X, kMark2Top, t.mark2X, kMark2Bottom);
    }
    t.mark1Pending = t.mark2Pending = false;
}

void composeChannel(PictureCanvas& canvas, int c) {
    const bool digital = g_drives.DigitalChannel[c] != 0;
    if (!digital) composeChannelMarkers(canvas, c);
    canvas.pen(TracePen(ChannelDrawColour(c)));
    const PointWindow w = ChannelWindow(c);
    TraceExtremes extremes;
    if (digital) {
        BuildDigitalLanes(c, w, paths.lanes);
        for (const TracePath& lane : paths.lanes) canvas.path(lane);
        g_trace.laneOffset += kLaneOffsetStep;
    } else {
        BuildAnalogueTrace(c, w, paths.trace, extremes);
        canvas.path(paths.trace);
    }
    composeRingMarks(canvas);
    if (c == g_drives.CurrentChannel && (g_display.cursorFlags & 1)) AutoMeasure(extremes);
}

}  // namespace

void ComposeTraces(PictureCanvas& canvas) {
    composeGridAndLines(canvas);
    UpdateLineHitBoxes();
    AlignTriggerWindow();
    g_trace.laneOffset = 0;
    std::fill(std::begin(g_trace.tracePointCount), std::end(g_trace.tracePointCount), 0);
    const int channels = std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels);
    for (int c = 0; c < channels; ++c) {
        PlaceWindowEnd(c);
        if (g_drives.ChannelShown[c] & 1) composeChannel(canvas, c);
    }
    if (DiffTraceShown()) {
        canvas.pen(TracePen(DiffColour(g_settings.background)));
        BuildDiffTrace(paths.trace);
        canvas.path(paths.trace);
    }
}

}  // namespace norvi
