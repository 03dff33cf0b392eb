#pragma once
// The main frame's window state as the frame's system commands leave it: 1 minimised,
// 2 maximised, 3 normal. Rendering stops while minimised and waits a few ticks after.

namespace norvi {

/// The window state and the last state requested; a test resets them with g_windowState = {}.
struct WindowStateTrack {
    int windowState = 3;
    int lastSysCommand = 3;
};
extern WindowStateTrack g_windowState;

/// A request to minimise (1), maximise (2) or restore (3) the main frame. Coming back
/// from minimised re-creates the drawing surfaces at once. A double click on the caption
/// arrives as the maximise or restore it causes.
void OnSysCommand(int request);

}  // namespace norvi
