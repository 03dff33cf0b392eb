#include "display/frame_parts.h"

// Until the traces, grid, texts and spectrum are drawn, a frame shows the background,
// the start-up emblem and the hover highlight only.

namespace norvi {

void DrawTraces(QPainter&) {}

void DrawSpectrum(QPainter&) {}

void DrawTexts(QPainter&) {}

void BuildSineTable() {}

int ZoomPercent() { return 100; }

}  // namespace norvi
