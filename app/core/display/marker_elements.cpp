/*
 * Moves entries of ScreenElementTable to follow the measurement lines, channel levels and picture
 * size. The two Place functions first set whether the marker is active and compute a position only
 * when it is, so an inactive marker keeps its last place. Functions taking a channel check it
 * before using it as an index.
 */
#include "core/display/marker_elements.h"

#include <algorithm>

#include "common/relaxed.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/picture_geometry.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr int kHalfBox = 5;
constexpr int kTriggerMarkerLeft = 15;

// x of a vertical line's box: 5 left of the line, within 0..R - 5.
int verticalBoxX(int lineX) {
    const int right = g_drives.ScreenRight - kHalfBox;
    int x = lineX - kHalfBox;
    // A line at x 2 would put its box at -3, so the box stays at 0 and no longer sits centred on
    // the line.
    if (x < 0) x = 0;
    return x > right ? right : x;
}

// y of a horizontal line's box: 5 above the line, within 0..495.
int horizontalBoxY(int lineY) {
    int y = lineY - kHalfBox;
    if (y < 0) y = 0;
    return y > kPictureBottom - kHalfBox ? kPictureBottom - kHalfBox : y;
}

}  // namespace

void UpdateLineHitBoxes() {
    ScreenElementTable[kVertical1Element].x = verticalBoxX(g_drives.TriggerX);
    ScreenElementTable[kVertical2Element].x = verticalBoxX(g_display.vCursor2X);
    ScreenElementTable[kHorizontal1Element].y = horizontalBoxY(g_display.hCursorY[0]);
    ScreenElementTable[kHorizontal2Element].y = horizontalBoxY(g_display.hCursorY[1]);
}

bool PlaceTriggerMarker(int c) {
    if (c < 0 || c >= kMaxChannels) return false;
    const T_ssDrives_& r = g_drives;
    ScreenElement& e = ScreenElementTable[kTriggerMarkerElement + c];
    // The channel's enable bit alone is not enough: at most one channel, the trigger channel,
    // shows this marker.
    const bool shown = c == r.TriggerChannel && (r.TriggerEnable[c] & 1) != 0;
    SetElementActive(e.id, shown);
    if (!shown) return false;
    const int level = r.TriggerLevel[c];
    e.x = r.TriggerX - kTriggerMarkerLeft;
    // Two pixels per level step, running downwards when inverted and upwards otherwise: level 100
    // gives y 190 inverted and 294 not inverted.
    e.y = (g_display.invert[c] & 1) ? 2 * level - 10 : 2 * (247 - level);
    return true;
}

bool PlaceZeroMarker(int c) {
    if (c < 0 || c >= kMaxChannels) return false;
    ScreenElement& e = ScreenElementTable[kZeroMarkerElement + c];
    const bool shown = loadRelaxed(g_drives.FixedRange) == 0 && (g_display.invert[c] & 1) == 0;
    SetElementActive(e.id, shown);
    if (!shown) return false;
    // Computed in 64 bits, so an extreme offset cannot overflow before the result is narrowed. An
    // offset of 128 gives y 236.
    e.y = int32_t(2 * (246 - int64_t(g_drives.ChannelOffset[c])));
    return true;
}

void DeactivateChannelMarkers(int c) {
    if (c < 0 || c >= kMaxChannels) return;
    SetElementActive(kZeroMarkerElement + c, false);
    SetElementActive(kTriggerMarkerElement + c, false);
}

void KeepLegendInside() {
    ScreenElement& e = ScreenElementTable[kLegendElement];
    SetElementActive(e.id, g_settings.legendShown != 0);
    // The lower limit is applied last, so a legend wider than the picture starts at 0 and runs
    // over on the right. With ScreenRight 800 and width 100, an x of 750 becomes 700.
    e.x = std::max(0, std::min(e.x, g_drives.ScreenRight - e.width));
    e.y = std::max(0, std::min(e.y, kPictureBottom - e.height));
}

}  // namespace norvi
