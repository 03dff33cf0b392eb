// DrawTraces: grid and lines, the trigger window, then per channel its window end,
// markers, trace or lanes, ring marks and the automatic measurement, and last the
// differential trace. The points come from trace_points; this file only paints them.
#include <QPainter>

#include <algorithm>
#include <iterator>

#include "core/display/marker_elements.h"
#include "core/display/trace_points.h"
#include "core/display/trace_window.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/picture_geometry.h"
#include "core/state/program_globals.h"
#include "gui/picture/channel_markers.h"
#include "gui/picture/frame_parts.h"
#include "gui/picture/grid_lines.h"
#include "gui/picture/paint_helpers.h"

namespace norvi {
namespace {

constexpr Colour kMark1Colour = rgb(40, 130, 60);
constexpr Colour kMark2Colour = rgb(80, 55, 65);
constexpr int kMark2Top = 75, kMark2Bottom = 425;

// The polylines of one frame, kept for the program's life: nothing is allocated per frame.
struct FramePaths {
    TracePath trace;
    TracePath lanes[kDigitalLanes];
};
FramePaths paths;

void drawRingMarks(QPainter& painter) {
    TraceState& t = g_trace;
    if (t.mark1Pending) {
        painter.setPen(DashedPen(kMark1Colour));
        painter.drawLine(t.mark1X, 0, t.mark1X, kPictureBottom);
    }
    if (t.mark2Pending) {
        painter.setPen(DashedPen(kMark2Colour));
        painter.drawLine(t.mark2X, kMark2Top, t.mark2X, kMark2Bottom);
    }
    t.mark1Pending = t.mark2Pending = false;
}

void drawChannel(QPainter& painter, int c) {
    const bool digital = g_drives.DigitalChannel[c] != 0;
    if (!digital) DrawChannelMarkers(painter, c);
    painter.setPen(TracePen(ChannelDrawColour(c)));
    const PointWindow w = ChannelWindow(c);
    TraceExtremes extremes;
    if (digital) {
        BuildDigitalLanes(c, w, paths.lanes);
        for (const TracePath& lane : paths.lanes) DrawTracePath(painter, lane);
        g_trace.laneOffset += kLaneOffsetStep;
    } else {
        BuildAnalogueTrace(c, w, paths.trace, extremes);
        DrawTracePath(painter, paths.trace);
    }
    drawRingMarks(painter);
    if (c == g_drives.CurrentChannel && (g_display.cursorFlags & 1)) AutoMeasure(extremes);
}

}  // namespace

void DrawTraces(QPainter& painter) {
    DrawGridAndLines(painter);
    UpdateLineHitBoxes();
    AlignTriggerWindow();
    g_trace.laneOffset = 0;
    std::fill(std::begin(g_trace.tracePointCount), std::end(g_trace.tracePointCount), 0);
    const int channels = std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels);
    for (int c = 0; c < channels; ++c) {
        PlaceWindowEnd(c);
        if (g_drives.ChannelShown[c] & 1) drawChannel(painter, c);
    }
    if (DiffTraceShown()) {
        painter.setPen(TracePen(DiffColour(g_settings.background)));
        BuildDiffTrace(paths.trace);
        DrawTracePath(painter, paths.trace);
    }
}

}  // namespace norvi
