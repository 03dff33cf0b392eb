#pragma once
// What the pointer commands keep between mouse events: the last client point (for the
// diagnostic overlay), the press that started a drag, which line or box the mouse
// holds, and the wheel's acceleration with the part of a notch not yet acted on. The
// channel markers the mouse holds are g_markerDrag (readout_state.h), which the picture
// reads too. GUI thread only.

#include <cstdint>

namespace norvi {

/// The wheel's acceleration counter starts here and never exceeds kMostWheelSpeed.
inline constexpr int kFirstWheelSpeed = 1;
inline constexpr int kMostWheelSpeed = 20;

struct PointerState {
    int clientX = 0, clientY = 0;  // the last point in view client coordinates
    int pressX = 0;                // picture x of the last left-button press
    int lastX = 0;                 // picture x of the previous press or move
    uint32_t pressTick = 0;        // tick count of the last left-button press
    int dragV1 = 0, dragV2 = 0;    // vertical line 1 (TriggerX), line 2 (vCursor2X) held
    int dragH1 = 0, dragH2 = 0;    // horizontal line 1 (hCursorY[0]), line 2 (hCursorY[1]) held
    int dragValueBox = 0;          // element 38
    int dragLegend = 0;            // element 17
    int dragReadout = 0;           // element 58
    int wheelSpeed = kFirstWheelSpeed;
    int wheelDelta = 0;            // wheel turn short of a whole notch of 120, in its direction
};
/// A test resets it with g_pointer = {}.
extern PointerState g_pointer;

}  // namespace norvi
