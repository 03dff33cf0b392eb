#pragma once
// The picture's place on screen: UpdateLayout follows the main frame window's size each
// frame and carries out the fit-to-window and full-screen requests; the measurement
// cursors' reset and the differential trace's channel steps.

#include "core/state/display_state.h"

namespace norvi {

/// The window operations UpdateLayout needs, on the main frame window (mainFrameHandle).
/// The window side implements them; rectangles of the window are in screen coordinates.
struct WindowOps {
    virtual ~WindowOps() = default;
    /// The frame window's rectangle, frame included.
    virtual Rect windowRect() = 0;
    /// The frame's client rectangle (left and top 0).
    virtual Rect clientRect() = 0;
    /// Moves and sizes the frame window to r, with repaint.
    virtual void moveWindow(const Rect& r) = 0;
    /// Screen width in pixels (SM_CXSCREEN).
    virtual int screenWidth() = 0;
    /// Screen height in pixels (SM_CYSCREEN).
    virtual int screenHeight() = 0;
    /// Told after the window was moved to cover the screen (true) or back (false); the
    /// window side may hide or restore its decorations. Does nothing by default.
    virtual void fullScreenChanged(bool /*on*/) {}
};

/// Installs the window operations; nullptr: UpdateLayout does nothing.
void setWindowOps(WindowOps* ops);

/// Every frame: notes window moves and client-size changes, fits the window to an
/// 801 x 568 client area on request, toggles full screen on request.
void UpdateLayout();
/// First view tick: measurement lines and their hit boxes to their start positions.
void ResetCursors();
/// Steps DiffChannelA (k = 0) or DiffChannelB (k = 1) to the next channel, 0 after the last.
void CycleDiffChannel(int k);
/// Toggles the differential trace (DiffOn + 1, so bit 0 flips).
void ToggleDiff();

}  // namespace norvi
