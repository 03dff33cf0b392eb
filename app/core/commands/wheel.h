#pragma once
// The mouse wheel over stored data, for the view and the history bar alike: every whole
// notch of 120 (eighths of a degree) scrolls one step, toward earlier data for a turn
// away from the user (positive), later data for a turn toward the user. Quick notches
// build up speed (wheelSpeed, at most 20), which the history bar's timer lets decay; the
// history bar's arrows share that speed as their step count. Wheels and touchpads that
// report parts of a notch add up until a notch is whole.

#include <cstdint>

namespace norvi {

/// One wheel event of either window with its delta (a classic notch is +120 or -120).
void MouseWheel(int delta);
/// Raises wheelSpeed by one while it is below 20 and returns it: the step count of a
/// wheel notch or a history bar arrow.
int RaiseWheelSpeed();
/// The history bar's timer tick: wheelSpeed one lower, down to 0.
void LowerWheelSpeed();
/// The amount ScrollStored moves by beyond its screen step for a scroll at speed over
/// distance: ZoomPercent / 100 x speed x 2 x distance, each of speed and distance at least 1.
int32_t StoredScrollAmount(int32_t speed, int32_t distance);

}  // namespace norvi
