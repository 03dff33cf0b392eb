#pragma once
// The mouse over the picture: the view forwards its events with the point in its own
// client coordinates; they are mapped onto the picture (800 across the view's width, 500
// down its height) and hit-test the screen elements. A press on an element starts its
// drag or its action (the factor box's left and right thirds step the current
// channel's factor); moves drag what is held (lines, zero-line and trigger markers, the
// legend, the volts read-out, the value box while live), scroll stored data with the
// drag handle and keep the hovered element; a release ends every drag. The right button
// places ring mark 2 at the ring position under the pointer. Qt-free: the next tick
// shows the changes.

#include <cstdint>

namespace norvi {

/// Kinds of pointer events, as the view reports them.
enum PointerKind : int {
    kPointerMove = 1,
    kPointerLeftDown = 2,  // also the left button's double-click
    kPointerLeftUp = 3,
    kPointerRightDown = 4,
};

/// Maps (clientX, clientY) of a view of viewWidth x viewHeight onto the picture and
/// runs PointerMove, PointerPress or PointerRelease, or places ring mark 2. Nothing
/// while the view has no width or no height.
void PointerEvent(int kind, int clientX, int clientY, int viewWidth, int viewHeight);

/// Left button down at picture point (x, y): the drag handle becomes active, then the
/// first hit-testable element in id order under the point gets its pressed third and
/// its action.
void PointerPress(int x, int y);
/// Pointer moved to (x, y): stored-data scrolling with the drag handle, the handle to
/// the pointer, the held marker, line, value box, legend or read-out box, and the hover.
void PointerMove(int x, int y);
/// Left button up: the drag handle and every drag end.
void PointerRelease(int x, int y);
/// The four measurement lines kept within the waveform area and 0..500, and their hit
/// boxes re-placed.
void ClampLines();

/// The pointer's shape over what it hovers.
enum class PointerShape {
    Arrow,      // nothing that can be dragged or clicked
    LeftRight,  // a vertical measurement line
    UpDown,     // a horizontal measurement line, a zero-line or trigger marker
    Move,       // the legend, the volts read-out, the value box while live
    Click,      // the factor box
    Grab,       // stored data held by the drag handle while paused
};
PointerShape PointerShapeNow();

}  // namespace norvi
