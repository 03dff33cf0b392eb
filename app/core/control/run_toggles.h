#pragma once
// Starting and pausing acquisition, and switching the trigger channel's trigger: the two
// operations that the start/pause and trigger-switch commands and the continuous capture
// share. Each changes the record only; the next tick and request show the change.

namespace norvi {

/// Inverts RunFlags. Pausing pins every channel's follow, receive and trigger positions
/// to its window end and lets the link library set the ring marks there; going live
/// again resumes every window at ring mark 1, where it stopped.
void ToggleRun();
/// Sets the automatic trigger level pending and toggles the trigger of TriggerChannel
/// while it is shown; an enabled trigger switches off every other channel's. A trigger
/// channel outside ChannelCount or without data falls back to channel 0, untriggered.
void ToggleTrigger();

}  // namespace norvi
