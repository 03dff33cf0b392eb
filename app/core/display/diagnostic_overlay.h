#pragma once
// The diagnostic overlay: lines of record fields, link bytes, counters and the record's
// trace lines, each with its place on the picture, built into a fixed table. Qt-free.

#include <cstddef>

namespace norvi {

inline constexpr size_t kOverlayTextSize = 272;  // a trace line of 255 characters and its number
inline constexpr int kOverlayRoom = 72;

struct OverlayItem {
    int x = 0, y = 0;
    char text[kOverlayTextSize] = "";
};

/// The overlay's texts, shown while DiagFlags has bits 0 and 1 set.
struct DiagnosticOverlay {
    int count = 0;
    OverlayItem items[kOverlayRoom];
};

/// Whether the overlay is shown: DiagFlags bits 0 and 1 both set.
bool DiagnosticOverlayShown();
/// Fills overlay with the current values.
void BuildDiagnosticOverlay(DiagnosticOverlay& overlay);

}  // namespace norvi
