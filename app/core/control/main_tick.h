#pragma once
// The view's 30 ms tick: finishing start-up once the link library has ended its first
// connection attempt, the display-follow positions, the trigger and digital channels,
// the sampling-mode and connection hints, and render pacing. Qt-free: the view calls
// StartupTick and MainTick from its timer.

#include "core/state/tick_state.h"

namespace norvi {

/// Zeroes the nine sample rings and sets the hint "Clear all data!". Returns 0.
int ClearAllData();
/// Identifies the device on the first call; every call sets the automatic trigger level
/// pending, rebuilds the menus in the language now chosen and sets the connection hint.
void FirstConnectionSetup();
/// hintText = "Has been successfully connected ..." once the device is ready, else "Connecting ...".
void SetConnectionHint();
/// Step 1 of the view tick: at start-up stage 1 clears the data, runs the first-connection
/// set-up and moves to stage 2. Returns true when it did (the view then enables itself).
bool StartupTick();
/// While the link is alive, DipNumber[0] = the samples per screen the device reports (1
/// for a report of 0).
void FollowDeviceDipNumber();
/// The main tick, in its fixed order; ends by rendering a frame unless rendering is held.
void MainTick();

}  // namespace norvi
