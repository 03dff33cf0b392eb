#pragma once
// Start-up timing for the --timing option: how long after the program's start the first
// frame was presented, the device was set up and the first trace that shows a signal
// (not a flat line) was presented, printed once each to stderr.

namespace norvi {

/// Switches the report on.
void enableStartupTiming();
/// A frame was presented (the first one is reported, and the first one after the device
/// set-up whose trace spans 10 pixels or more).
void noteFramePresented();
/// The first-connection set-up has run (the first one is reported).
void noteDeviceSetUp();

}  // namespace norvi
