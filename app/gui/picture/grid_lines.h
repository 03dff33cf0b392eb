#pragma once
// The grid with its centre ticks and the four measurement lines, the first part of the
// traces' drawing.

class QPainter;

namespace norvi {

/// Grid, centre ticks, horizontal lines 1 and 2, vertical line 1 (hidden while the
/// spectrum's frequency read-out is on) and vertical line 2.
void DrawGridAndLines(QPainter& painter);

}  // namespace norvi
