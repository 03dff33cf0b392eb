#pragma once
// The main tick's own state, which the window state and the key commands share with it,
// and the modifier keys as the view last saw them.

namespace norvi {

/// Ticks without rendering after the window leaves the minimised state.
inline constexpr int kRenderHoldTicks = 5;

/// A test resets it with g_tick = {}.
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

/// The view's key events keep this up to date; a test resets it with g_keys = {}.
struct KeyState {
    bool ctrl = false;
    bool shift = false;
    bool h = false;  // the H key, which the service keys P and Q ask about
};
extern KeyState g_keys;

}  // namespace norvi
