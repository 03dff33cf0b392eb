#pragma once
// The drawing surfaces: the 820 x 595 back buffer every frame is composed in, the
// decoration images (emblem, highlight band, arrows; one per background), and the
// presented buffer, the back buffer as it was last presented. Presenting swaps the two,
// so the view shows the presented buffer's 801 x 501 corner while the next frame is
// composed in the other one; nothing here touches a widget.

#include <QImage>

#include <cstdint>

#include "core/state/picture_geometry.h"
#include "platform/message_target.h"

namespace norvi {

inline constexpr int kBackBufferWidth = 820;
inline constexpr int kBackBufferHeight = 595;

struct Surfaces {
    bool created = false;  // CreateSurfaces succeeded and nothing released them since
    QImage backBuffer;
    QImage logo[2];
    QImage highlightBar[2];
    QImage leftArrow[2];
    QImage rightArrow[2];
    QImage presented;      // 820 x 595 once a frame was presented; survives a release
    bool presentedKnown = false;  // presentedDigest is the digest of the presented picture's list
    uint64_t presentedDigest = 0;
    QImage background;     // the frame's background (fill, emblem, grid) as last painted
    bool backgroundKnown = false;  // backgroundDigest is the digest of its operations
    uint64_t backgroundDigest = 0;
};
extern Surfaces g_surfaces;

/// Creates the back buffer and decorations for window (the main frame's handle), takes
/// its client size and runs UpdateLayout. 1 on success, 0 when the back buffer cannot be made.
int CreateSurfaces(platform::MessageTarget* window);
/// Releases the back buffer and decorations; nothing when none exist.
void ReleaseSurfaces();
/// Loads decoration resource 130..137 into surface (the program's own images); 0 on
/// success, -1 for an unknown resource (the surface is then left blank).
int LoadBitmapToSurface(QImage& surface, int resourceId);

}  // namespace norvi
