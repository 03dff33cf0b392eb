#pragma once
// Painter tools the parts of the picture share: colours as Qt sees them, pens made
// around each use (solid, dashed, the markers' 3-pixel strokes; all with flat caps, so a
// line covers exactly its length and leaves its end pixel out, as a device context
// does), polylines drawn from the trace buffers, and texts placed by the top-left
// corner of their cell.

#include <QColor>
#include <QPen>

#include "core/state/display_tables.h"

class QPainter;

namespace norvi {

struct TracePath;

/// A colour word as a QColor.
QColor QtColour(Colour c);
/// Solid pen of the given width; 0 or 1 draws 1-pixel lines.
QPen SolidPen(Colour c, int width = 1);
/// Dashed 1-pixel pen (18 on, 6 off).
QPen DashedPen(Colour c);
/// The traces' pen: solid, lineWidth pixels (0 draws 1-pixel lines, at most 4).
QPen TracePen(Colour c);
/// Draws path as one polyline (nothing for fewer than two points).
void DrawTracePath(QPainter& painter, const TracePath& path);

/// Texts in one font and colour, placed by the top-left corner of their cell like a
/// device context's TextOut; byte strings are ASCII or GBK.
class PictureText {
public:
    /// Takes the painter's current font.
    explicit PictureText(QPainter& painter);
    /// Later texts in this colour.
    void colour(Colour c);
    /// Draws bytes with its cell's top-left corner at (x, y).
    void draw(int x, int y, const char* bytes);

private:
    QPainter& painter_;
    int ascent_;
};

}  // namespace norvi
