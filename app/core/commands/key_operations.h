#pragma once
// The small operations the keys, the pointer, the wheel, the history bar and the menus
// share: stepping the time base, moving the measurement lines, stepping the current
// channel's zero line and the trigger level, and scrolling over stored data. Each only
// changes the record or DisplayState; the next tick shows it.

namespace norvi {

/// +1 a longer, -1 a shorter time base: the acquisition time base while live (with the
/// slow time bases' switch at index 38), else the viewing one, which stays within 11
/// indices below the acquisition time base.
void StepTimebase(int direction);
/// -1 left, +1 right by keyStep: vertical line 2 when cursorFlags bit 1 is set, else
/// vertical line 1 (not while the spectrum's period is shown); kept within the waveform area.
void MoveTimeLine(int direction);
/// -1 up, +1 down by keyStep: horizontal line 2 when cursorFlags bit 0 is set, else
/// line 1; kept within 0..500.
void MoveVoltLine(int direction);
/// +1 raises, -1 lowers the current channel's zero line by keyStep, within the model's
/// offset limits; only for a shown analogue channel below ChannelCount.
void StepOffset(int direction);
/// +1 raises, -1 lowers the trigger channel's level by step, within 1..251; only for a
/// shown analogue trigger channel with its trigger on. Always ends the automatic level.
void StepTriggerLevel(int direction, int step);
/// Moves the viewed window of every shown channel over stored data, forward (later data)
/// or backward, by a screen's worth of samples per 400 pixels plus amount; nothing while live.
void ScrollStored(bool forward, int amount);

}  // namespace norvi
