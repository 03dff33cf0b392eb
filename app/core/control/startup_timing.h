#pragma once
// Start-up timing for the --timing option: how long after the program's start the first
// frame was presented and the device was set up, printed once each to stderr.

namespace norvi {

/// Switches the report on.
void enableStartupTiming();
/// A frame was presented (the first one is reported).
void noteFramePresented();
/// The first-connection set-up has run (the first one is reported).
void noteDeviceSetUp();

}  // namespace norvi
