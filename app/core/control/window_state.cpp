/*
 * Follows the frame's state through its requests and holds rendering when windowState becomes
 * minimised. A maximised frame that is minimised keeps windowState 2 and only lastSysCommand turns
 * 1.
 */
#include "core/control/window_state.h"

#include "core/display/frame_renderer.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/tick_state.h"

namespace norvi {

WindowStateTrack g_windowState;

namespace {

constexpr int kMinimised = 1, kMaximised = 2, kNormal = 3;

}  // namespace

void OnSysCommand(int request) {
    WindowStateTrack& w = g_windowState;
    if (w.lastSysCommand == kMinimised && request != kMinimised) {
        if (FrameRenderer* renderer = frameRenderer()) renderer->recreateSurfaces();
        g_display.recreateSurfaces = 0;
    }
    if (w.windowState == kMaximised && request == kMinimised) {
        w.lastSysCommand = kMinimised;  // the maximised state comes back with the restore
    } else if (w.lastSysCommand == kMinimised && request == kNormal) {
        w.lastSysCommand = kNormal;
        // Requests 2, 1, 3 in turn therefore end with windowState 2, while 3, 1, 3 ends with 3.
        if (w.windowState != kMaximised) w.windowState = kNormal;
    } else {
        w.windowState = w.lastSysCommand = request;
    }
    if (w.windowState == kMinimised) g_tick.renderHold = kRenderHoldTicks;
}

}  // namespace norvi
