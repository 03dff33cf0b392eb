#pragma once
// The mouse wheel over stored data, for the view and the history bar alike: each notch
// raises the wheel's step speed, so quick successive notches scroll further.

namespace norvi {

/// One notch of wheel delta: +120 scrolls backward (earlier data), -120 forward, by
/// (ZoomPercent / 100) x 2 x wheelSpeed squared after raising wheelSpeed by one (at most
/// 20); any other delta does nothing. Nothing moves while live.
void WheelScroll(int delta);
/// Raises wheelSpeed by one while it is below 20 and returns it: the step count of a
/// wheel notch or a history bar arrow.
int RaiseWheelSpeed();
/// One step of the speed's decay (the history bar's 50 ms timer): down by one, to 0.
void DecayWheelSpeed();

}  // namespace norvi
