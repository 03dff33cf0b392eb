/*
 * Follows the extension window from creation to destruction through g_extension.extensionOpen and
 * moves it to the main window's right edge. ExtensionWindowPlace takes the position from the main
 * window's rectangle, and DockingCheck applies it when forced or when g_display.windowMoved
 * reports a move.
 */
#include "core/control/extension_docking.h"

#include "core/control/continuous_capture.h"
#include "core/display/window_handle.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/floating_windows.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"
#include "core/state/shell_windows.h"

namespace norvi {

void ExtensionWindowCreated() {
    g_recordedFrames.captureRequest = kDefaultCaptureRequest;
    g_extension.extensionOpen = 1;
    g_extension.refreshRequest = 1;
    g_extension.listActive = 0;  // a list that had the keyboard went with the last window
    const char* forget = nullptr;
    ExtensionCaption(-1, forget);  // every label is set again on the first tick
}

void ExtensionWindowDestroyed() { g_extension.extensionOpen = 0; }

bool ExtensionWindowPlace(int& x, int& y) {
    WindowOps* ops = windowOpsOf(mainFrameHandle);
    if (ops == nullptr) return false;
    const Rect main = ops->windowRect();
    x = main.right;
    y = main.top;
    return true;
}

void DockingCheck(int force) {
    if (g_extension.extensionOpen == 0) return;
    const bool take = force == 1 || (force == 0 && g_display.windowMoved != 0);
    // Cleared before the docking test, so a move made while docking is off is used up here and not
    // made good later. While the extension window is closed the flag is left as it is.
    g_display.windowMoved = 0;
    int x = 0, y = 0;
    if (!take || !ExtensionWindowPlace(x, y)) return;
    if ((g_extension.extensionDocked & 1) == 0) return;
    if (ShellWindows* windows = shellWindows()) windows->moveExtensionWindow(x, y);
}

}  // namespace norvi
