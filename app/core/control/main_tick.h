#pragma once
// The view's 30 ms tick: finishing start-up once the link library has ended its first
// connection attempt, the display-follow positions, the trigger and digital channels,
// the sampling-mode and connection hints, and render pacing. Qt-free: the view calls
// StartupTick and MainTick from its timer.

namespace norvi {

/// The tick's own state; a test resets it with g_tick = {}.
struct TickState {
    int keyStep = 1;             // step of key commands: 10 while Ctrl is held
    int scrollStep = 1;          // step of stored-data scrolling
    int followStep[8] = {};      // per channel, the follow position's advance on the last tick
    int samplingModeShown = 1;   // 1: real-time sampling was announced last, 0: non-real-time
    int lastWatchdog = 0;        // ClockConnectHardware seen on the previous tick
    int renderHold = 0;          // ticks left without rendering after leaving the minimised state
    int firstConnection = 1;     // 1 until the one-time part of FirstConnectionSetup has run
};
extern TickState g_tick;

/// The modifier keys as the view last saw them (its key events keep this up to date).
struct KeyState {
    bool ctrl = false;
    bool shift = false;
};
extern KeyState g_keys;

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
/// The main tick, in its fixed order; ends by rendering a frame unless rendering is held.
void MainTick();

}  // namespace norvi
