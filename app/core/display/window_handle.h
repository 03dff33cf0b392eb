#pragma once
// What stands in for a window handle on the drawing side: a message target that also
// answers the window operations (rectangles, moves, screen size). The main frame's
// handle is one; CreateSurfaces and PresentFrame ask it for its client rectangle.

#include "core/display/layout.h"
#include "platform/message_target.h"

namespace norvi {

class WindowHandle : public platform::MessageTarget, public WindowOps {};

/// The window operations of a message target that is a window handle, or nullptr.
inline WindowOps* windowOpsOf(platform::MessageTarget* target) { return dynamic_cast<WindowOps*>(target); }

}  // namespace norvi
