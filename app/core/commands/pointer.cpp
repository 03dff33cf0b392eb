/*
 * Maps mouse events onto the 800 x 500 picture and turns them into drags, clicks, scrolling and a
 * hover state. PointerPress sets a drag flag in g_pointer or g_markerDrag, or steps the factor at
 * once; later moves look at those flags and shift what is held, until PointerRelease clears them.
 * A press also sets the place and time from which scrollWithHandle measures its speed. The hover
 * found at the end of one move serves PointerShapeNow and the next move's scroll test.
 */
#include "core/commands/pointer.h"

#include <algorithm>
#include <cstdlib>

#include "core/commands/key_operations.h"
#include "core/commands/wheel.h"
#include "core/display/marker_elements.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_globals.h"
#include "core/state/picture_geometry.h"
#include "core/state/pointer_state.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/spectrum_periods.h"
#include "platform/clock.h"

namespace norvi {
namespace {

constexpr int kPictureSpanX = 800, kPictureSpanY = 500;
constexpr int kHitTestable = 5;     // state bits 0 and 2: active and not excluded from hit tests
constexpr int kHighlighted = 3;     // state bits 0 and 1: active and highlighted
constexpr int kThirdFlags = 3;
constexpr int kLeftThird = 1, kMiddleThird = 2;
constexpr int kHeldOffset = 10;     // a dragged box keeps the pointer 10 right of and below its corner
constexpr int kHandleLeft = 20, kHandleRightRoom = 26, kHandleTop = 15, kHandleLowest = 486;
constexpr int kScrollTickMs = 50;
constexpr int kReadoutAboveLine = 16;  // the volts read-out's own place: 16 above horizontal line 2
constexpr int kDetachedDistance = 10;
constexpr int kLowestLevel = 1, kHighestLevel = 251;

int channelsInUse() { return std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels); }

bool contains(const ScreenElement& e, int x, int y) {
    return x >= e.x && x < e.x + e.width && y >= e.y && y < e.y + e.height;
}

ScreenElement& handle() { return ScreenElementTable[kDragHandleElement]; }

// value within low..high, the upper limit winning when it is below the lower one.
int32_t within(int32_t value, int32_t low, int32_t high) { return std::min(std::max(value, low), high); }

// Left third: bit 0; middle: bit 1; right third: neither.
void notePressedThird(ScreenElement& e, int x) {
    // For a box at 100 and 60 wide, 100..119 is left, 120..139 middle and 140..159 right. The
    // middle case leaves bit 0 as an earlier press set it, so the two bits may read 3; stepFactor
    // acts only on exactly 1 or 0 and ignores both 2 and 3.
    if (x >= e.x + (2 * e.width) / 3)
        e.flags &= ~kThirdFlags;
    else if (x < e.x + e.width / 3)
        e.flags = (e.flags & ~kMiddleThird) | kLeftThird;
    else
        e.flags |= kMiddleThird;
}

// The factor box: its left third lowers, its right third raises the current channel's factor.
void stepFactor(const ScreenElement& box) {
    const int c = CurrentSlot();
    if (g_drives.DigitalChannel[c] != 0) return;
    int32_t& index = g_drives.FactorIndex[c];
    const int third = box.flags & kThirdFlags;
    if (third == kLeftThird && index > 0) --index;
    else if (third == 0 && index < factorTable.usable - 1) ++index;
}

void pressElement(ScreenElement& e) {
    PointerState& p = g_pointer;
    const int id = e.id;
    if (id >= kZeroMarkerElement && id < kZeroMarkerElement + kMaxChannels) {
        int c = id - kZeroMarkerElement;
        // A marker beyond the channel count stands for channel 0, both for the selection and for
        // the drag.
        if (c >= g_drives.ChannelCount) c = 0;
        g_drives.CurrentChannel = c;
        g_markerDrag.dragOffset[c] = 1;
        return;
    }
    if (id >= kTriggerMarkerElement && id < kTriggerMarkerElement + kMaxChannels) {
        g_markerDrag.dragTrigger[id - kTriggerMarkerElement] = 1;
        return;
    }
    switch (id) {
    case kLegendElement: p.dragLegend = 1; break;
    // Taking hold of a line also selects it for the keys: MoveTimeLine reads bit 1 of cursorFlags
    // and MoveVoltLine bit 0.
    case kVertical1Element:
        p.dragV1 = 1;
        g_display.cursorFlags &= ~2;
        break;
    case kVertical2Element:
        p.dragV2 = 1;
        g_display.cursorFlags |= 2;
        break;
    case kHorizontal1Element:
        p.dragH1 = 1;
        g_display.cursorFlags &= ~1;
        break;
    case kHorizontal2Element:
        p.dragH2 = 1;
        g_display.cursorFlags |= 1;
        break;
    case kValueBoxElement: p.dragValueBox = 1; break;
    case kVoltsElement: p.dragReadout = 1; break;
    case kFactorElement: stepFactor(e); break;
    default: break;
    }
}

// Moves with the drag handle held over stored data scroll it, faster the quicker the
// pointer has gone since the press.
void scrollWithHandle(int x) {
    PointerState& p = g_pointer;
    const bool forward = x < p.lastX;
    const int distance = std::max(std::abs(x - p.pressX), 1);
    // The signed 32-bit difference stays small even when a 32-bit tick count wraps between press
    // and move.
    const int64_t sincePress = std::llabs(int64_t(int32_t(platform::tickCount() - p.pressTick)));
    // Time counts in units of 50 ms and is at least 1, which also keeps the division below from a
    // zero divisor. 120 pixels in 200 ms give a speed of 120 / 4 = 30.
    const int elapsed = int(std::max<int64_t>(sincePress / kScrollTickMs, 1));
    ScrollStored(forward, StoredScrollAmount(distance / elapsed, std::abs(x - p.lastX)));
    p.lastX = x;
}

void dragMarker(int y) {
    T_ssDrives_& r = g_drives;
    for (int c = 0; c < channelsInUse(); ++c) {
        if (g_markerDrag.dragOffset[c]) {
            // The picture's y grows downwards and two rows make one offset unit: y 500 gives 0, y
            // 300 gives 100.
            int32_t offset = (kPictureSpanY - y) / 2;
            if (offset >= g_model.offsetMax) offset = g_model.offsetMax;
            if (offset < g_model.offsetMin) offset = g_model.offsetMin;
            r.ChannelOffset[c] = offset;
            return;
        }
        if (g_markerDrag.dragTrigger[c]) {
            r.AutoLevelPending = 0;
            // At y 200 a normal channel gets level 150 and an inverted one 102, since its level
            // grows downwards. The clamp comes before the cast, as a value beyond eight bits would
            // wrap.
            const int level = (g_display.invert[c] & 1) ? (y + 4) / 2 : (kPictureSpanY - y) / 2;
            r.TriggerLevel[c] = uint8_t(std::clamp(level, kLowestLevel, kHighestLevel));
            return;
        }
    }
}

// The held line, else the value box while live.
void dragLineOrValueBox(int x, int y) {
    PointerState& p = g_pointer;
    DisplayState& d = g_display;
    if (p.dragV1 || p.dragV2 || p.dragH1 || p.dragH2) {
        if (p.dragV1) {
            if (g_spectrumPeriods.spectrumPeriodPx == 0) g_drives.TriggerX = x;  // line 1 is hidden meanwhile
        } else if (p.dragV2) {
            d.vCursor2X = x;
        } else if (p.dragH1) {
            d.hCursorY[0] = y;
        } else {
            d.hCursorY[1] = y;
        }
        // The pointer may be outside the waveform area, so the line is first put at the point and
        // then pulled back, and its hit box follows.
        ClampLines();
        return;
    }
    if (!RecordLive()) {
        // Pausing drops the hold, so after going live again the box needs a new press before it
        // moves.
        p.dragValueBox = 0;
    } else if (p.dragValueBox) {
        ScreenElement& box = ScreenElementTable[kValueBoxElement];
        box.x = x - kHeldOffset;
        box.y = y - kHeldOffset;
    }
}

void dragBoxes(int x, int y) {
    PointerState& p = g_pointer;
    if (p.dragLegend) {
        ScreenElement& legend = ScreenElementTable[kLegendElement];
        legend.x = within(x - kHeldOffset, 0, g_drives.ScreenRight - legend.width);
        legend.y = within(y - kHeldOffset, 0, kPictureBottom - legend.height);
    }
    if (p.dragReadout) {
        ScreenElement& readout = ScreenElementTable[kVoltsElement];
        readout.y = within(y - kHeldOffset, 0, kPictureBottom - readout.height);
        const int fromOwnPlace = std::abs(readout.y - g_display.hCursorY[1] + kReadoutAboveLine);
        g_readout.readoutDetached = fromOwnPlace >= kDetachedDistance ? 1 : 0;
    }
}

void keepHover(int x, int y) {
    DisplayState& d = g_display;
    // hoverElement keeps its old id when nothing is hit, so it has a meaning only while
    // hoverActive is 1.
    d.hoverActive = 0;
    for (const ScreenElement& e : ScreenElementTable) {
        // Only the active bit counts here, so an element excluded from presses can still be
        // hovered. The first match in table order wins.
        if ((e.state & 1) && contains(e, x, y)) {
            d.hoverActive = 1;
            d.hoverElement = e.id;
            return;
        }
    }
}

// v within left..right: below left becomes left, at or above right becomes right.
int32_t clampEdge(int32_t v, int32_t left, int32_t right) {
    if (v < left) return left;
    return v >= right ? right : v;
}

}  // namespace

void PointerEvent(int kind, int clientX, int clientY, int viewWidth, int viewHeight) {
    if (viewWidth <= 0 || viewHeight <= 0) return;
    PointerState& p = g_pointer;
    p.clientX = clientX;
    p.clientY = clientY;
    // Widened to 64 bits so that the product can't overflow. In a view 1600 wide, client x 400
    // becomes picture x 200.
    const int x = int(int64_t(clientX) * kPictureSpanX / viewWidth);
    const int y = int(int64_t(clientY) * kPictureSpanY / viewHeight);
    switch (kind) {
    case kPointerMove: PointerMove(x, y); break;
    case kPointerLeftDown: PointerPress(x, y); break;
    case kPointerLeftUp: PointerRelease(x, y); break;
    case kPointerRightDown: g_drives.RingMark2 = g_readout.pointerRingPos; break;
    default: break;
    }
}

void PointerPress(int x, int y) {
    PointerState& p = g_pointer;
    handle().state |= 1;
    p.pressX = p.lastX = x;
    p.pressTick = platform::tickCount();
    for (ScreenElement& e : ScreenElementTable) {
        if ((e.state & kHitTestable) != 1 || !contains(e, x, y)) continue;
        if (e.id == 0) return;
        notePressedThird(e, x);
        pressElement(e);
        return;
    }
}

void PointerMove(int x, int y) {
    DisplayState& d = g_display;
    d.pointerX = x;
    d.pointerY = y;
    ScreenElement& h = handle();
    // The hover tested is the one the previous move left, because keepHover runs last. The handle
    // must be active and not highlighted.
    if ((h.state & 1) && d.hoverActive && d.hoverElement == kDragHandleElement && (h.state & kHighlighted) == 1)
        scrollWithHandle(x);
    const T_ssDrives_& r = g_drives;
    h.x = std::min(std::max(x, r.ScreenLeft + kHandleLeft), r.ScreenRight - kHandleRightRoom) - kHandleLeft;
    // The pointer's y is limited to 15..486 before the corner is taken from it, so the corner
    // stays within 0..471.
    h.y = std::min(std::max(y, kHandleTop), kHandleLowest) - kHandleTop;
    dragMarker(y);
    dragLineOrValueBox(x, y);
    dragBoxes(x, y);
    // Runs last so that it sees the boxes where the drags above have put them.
    keepHover(x, y);
}

void PointerRelease(int x, int) {
    PointerState& p = g_pointer;
    p.lastX = x;
    handle().state &= ~1;
    g_markerDrag = {};
    p.dragV1 = p.dragV2 = p.dragH1 = p.dragH2 = 0;
    p.dragValueBox = p.dragLegend = p.dragReadout = 0;
}

void ClampLines() {
    T_ssDrives_& r = g_drives;
    DisplayState& d = g_display;
    r.TriggerX = clampEdge(r.TriggerX, r.ScreenLeft, r.ScreenRight);
    d.vCursor2X = clampEdge(d.vCursor2X, r.ScreenLeft, r.ScreenRight);
    d.hCursorY[0] = clampEdge(d.hCursorY[0], 0, kPictureBottom);
    d.hCursorY[1] = clampEdge(d.hCursorY[1], 0, kPictureBottom);
    // Comes after the clamping so that the hit boxes follow the final positions.
    UpdateLineHitBoxes();
}

PointerShape PointerShapeNow() {
    const DisplayState& d = g_display;
    if (!d.hoverActive) return PointerShape::Arrow;
    const int id = d.hoverElement;
    // One range covers both marker groups, which works only while the trigger markers' ids follow
    // the zero markers'.
    if (id >= kZeroMarkerElement && id < kTriggerMarkerElement + kMaxChannels) return PointerShape::UpDown;
    switch (id) {
    case kVertical1Element:
    case kVertical2Element: return PointerShape::LeftRight;
    case kHorizontal1Element:
    case kHorizontal2Element: return PointerShape::UpDown;
    case kLegendElement:
    case kVoltsElement: return PointerShape::Move;
    // Matches dragLineOrValueBox, which moves this box only while live. The drag handle below is
    // the reverse, as ScrollStored does nothing while live.
    case kValueBoxElement: return RecordLive() ? PointerShape::Move : PointerShape::Arrow;
    case kFactorElement: return PointerShape::Click;
    case kDragHandleElement: return RecordLive() ? PointerShape::Arrow : PointerShape::Grab;
    default: return PointerShape::Arrow;
    }
}

}  // namespace norvi
