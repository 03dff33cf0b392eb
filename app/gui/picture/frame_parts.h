#pragma once
// The parts of a frame that the trace, grid, read-out and spectrum drawing provide:
// RenderFrame calls them in order on a painter over the back buffer. Each leaves the
// painter's state as it found it.

class QPainter;

namespace norvi {

/// Grid, measurement lines, markers, channel traces and the differential trace.
void DrawTraces(QPainter& painter);
/// Spectrum computation and spectrum bars.
void DrawSpectrum(QPainter& painter);
/// Texts and read-outs on the picture.
void DrawTexts(QPainter& painter);

}  // namespace norvi
