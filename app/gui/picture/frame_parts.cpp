#include "gui/picture/frame_parts.h"

// The traces (draw_traces.cpp), the texts (picture_texts.cpp) and the zoom
// (trace_window.cpp) have their own files. Until the spectrum is computed and drawn, a
// frame shows no spectrum bars.

namespace norvi {

void DrawSpectrum(QPainter&) {}

void BuildSineTable() {}

}  // namespace norvi
