#pragma once
// State the picture's read-outs share with the pointer commands: whether the volts
// read-out was dragged away from its place, the step of the start-up animation, the ring
// position under the pointer, and which channel markers the mouse holds.

#include <cstdint>

namespace norvi {

struct ReadoutState {
    int readoutDetached = 0;      // set by dropping the volts read-out 10 or more pixels away
    int animationStep = 0;        // 0..69 while the start-up runs
    uint32_t pointerRingPos = 0;  // ring position under the pointer (current channel, paused)
};
/// A test resets it with g_readout = {}.
extern ReadoutState g_readout;

/// Markers held by the mouse: zero-line marker (element 41 + c), trigger marker (49 + c).
struct MarkerDrag {
    int dragOffset[8] = {};
    int dragTrigger[8] = {};
};
/// A test resets it with g_markerDrag = {}.
extern MarkerDrag g_markerDrag;

}  // namespace norvi
