#pragma once
// A channel's zero-line marker at the left edge and its trigger marker at the trigger
// line, in the shapes that show whether the mouse holds them.

class QPainter;

namespace norvi {

/// The trigger marker (trigger channel with its trigger on) and the zero-line marker
/// (unless fixed ranges or inverted) of analogue channel c, with their screen elements.
void DrawChannelMarkers(QPainter& painter, int c);

}  // namespace norvi
