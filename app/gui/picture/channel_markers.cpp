#include "gui/picture/channel_markers.h"

#include <QPainter>

#include "core/display/marker_elements.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/readout_state.h"
#include "gui/picture/paint_helpers.h"

namespace norvi {
namespace {

constexpr int kMarkerPen = 3;
constexpr int kCentreBelowTop = 8;  // a marker's centre line lies 8 below its element's y

// Trigger marker: chevrons at the outer ends pointing in (">--<"), or, while dragged,
// chevrons in the middle with strokes outside.
void drawTriggerShape(QPainter& p, int x, int y, bool dragged) {
    if (!dragged) {
        p.drawLine(x + 9, y, x + 14, y);
        p.drawLine(x + 16, y, x + 21, y);
        p.drawLine(x, y - 5, x + 6, y);
        p.drawLine(x, y + 5, x + 6, y);
        p.drawLine(x + 30, y - 5, x + 24, y);
        p.drawLine(x + 30, y + 5, x + 24, y);
    } else {
        p.drawLine(x, y, x + 7, y);
        p.drawLine(x + 23, y, x + 30, y);
        p.drawLine(x + 8, y - 5, x + 14, y);
        p.drawLine(x + 8, y + 5, x + 14, y);
        p.drawLine(x + 22, y - 5, x + 16, y);
        p.drawLine(x + 22, y + 5, x + 16, y);
    }
}

// Zero-line marker: one stroke 20 - c pixels long, or, while dragged, a shorter stroke
// with an arrow head pointing left.
void drawZeroShape(QPainter& p, int c, int x, int y, bool dragged) {
    if (!dragged) {
        p.drawLine(x, y, x + 20 - c, y);
    } else {
        p.drawLine(x + 20 - c, y, x + 9, y);
        p.drawLine(x + 8, y - 6, x + 2, y);
        p.drawLine(x + 8, y + 6, x + 2, y);
    }
}

}  // namespace

void DrawChannelMarkers(QPainter& painter, int c) {
    if (c < 0 || c > 7) return;
    painter.setPen(SolidPen(ChannelDrawColour(c), kMarkerPen));
    if (PlaceTriggerMarker(c)) {
        const ScreenElement& e = ScreenElementTable[kTriggerMarkerElement + c];
        drawTriggerShape(painter, e.x, e.y + kCentreBelowTop, g_markerDrag.dragTrigger[c] != 0);
    }
    if (PlaceZeroMarker(c)) {
        const ScreenElement& e = ScreenElementTable[kZeroMarkerElement + c];
        drawZeroShape(painter, c, e.x, e.y + kCentreBelowTop, g_markerDrag.dragOffset[c] != 0);
    }
}

}  // namespace norvi
