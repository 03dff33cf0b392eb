#pragma once
// The channel, trigger, measurement and acquisition commands whose effects go beyond one
// field: showing a channel, the automatic measurement's mode, the trigger channel and
// switch, the per-channel voltage buttons, and the operations they share with the
// extension window: start and pause, the trigger switch, the trigger edge and the volts
// step. Each only changes the record and DisplayState and leaves its hint.

namespace norvi {

/// Show channel n (0..7): toggles it; a shown channel becomes the current one, hiding
/// the current channel moves the selection to the next shown one.
void ShowChannel(int n);
/// Measurement mode k: 0 off, 1 peak, 2 top, 3 bottom (refused on a digital channel).
void SelectMeasurementMode(int k);
/// Trigger on channel n: switches its trigger off when on; else, below 100 ms/div and
/// for a channel that carries data, makes it the shown, current trigger channel.
void SelectTriggerChannel(int n);
/// The trigger switch of the trigger channel (only off from 100 ms/div on).
void TriggerSwitch();
/// Voltage button of channel n, direction -1 or +1: steps the current channel, selects
/// another shown one.
void VoltageStep(int n, int direction);

/// Flips the trigger edge of TriggerChannel while its trigger is on and it is shown.
void ToggleEdge();
/// Steps channel c's volts/div by direction (-1, +1): an index on indexed models, else
/// the millivolts over the snap table; on a digital channel its bit. 1 when it acted on
/// an analogue channel, else 0.
int StepVolts(int direction, int c);

}  // namespace norvi
