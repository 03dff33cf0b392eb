/*
 * Builds and empties the images that frames are composed from, all of them held in g_surfaces.
 * CreateSurfaces allocates the back buffer and the background, then gives each decoration its size
 * and a black fill before LoadBitmapToSurface replaces it with a picture picked by resource id.
 * ReleaseSurfaces works only while the created flag is set, and clears it.
 */
#include "gui/picture/surfaces.h"

#include <cstdio>

#include "core/display/layout.h"
#include "core/display/window_handle.h"
#include "gui/res/artwork.h"

namespace norvi {

Surfaces g_surfaces;

namespace {

// Resource ids of the decorations, by background index 0 (black) and 1 (white).
constexpr int kLogoResource[2] = {130, 131};
constexpr int kBarResource[2] = {132, 133};
constexpr int kLeftArrowResource[2] = {134, 135};
constexpr int kRightArrowResource[2] = {136, 137};

// The even id of each pair is for background 0, the odd one for background 1. Other ids give a
// null image, which the caller reports as a failure.
QImage resourceImage(int resourceId) {
    switch (resourceId) {
    case 130: return emblemImage(0);
    case 131: return emblemImage(1);
    case 132: return highlightBarImage(0);
    case 133: return highlightBarImage(1);
    case 134: return arrowImage(0, true);
    case 135: return arrowImage(1, true);
    case 136: return arrowImage(0, false);
    case 137: return arrowImage(1, false);
    default: return {};
    }
}

}  // namespace

// The surface must already have its final size, because that is what the picture is scaled to. On
// failure it is left untouched.
int LoadBitmapToSurface(QImage& surface, int resourceId) {
    QImage bitmap = resourceImage(resourceId);
    if (bitmap.isNull()) {
        std::fputs("handle is null\n", stderr);
        return -1;
    }
    // Stretched over the whole surface; the images are made at the surfaces' sizes.
    surface = bitmap.size() == surface.size() ? bitmap : bitmap.scaled(surface.size());
    return 0;
}

int CreateSurfaces(platform::MessageTarget* window) {
    WindowOps* ops = windowOpsOf(window);
    const Rect client = ops ? ops->clientRect() : Rect{};
    g_display.surfaceClientW = client.width();
    g_display.surfaceClientH = client.height();

    Surfaces& s = g_surfaces;
    s.backBuffer = QImage(kBackBufferWidth, kBackBufferHeight, QImage::Format_RGB32);
    if (s.backBuffer.isNull()) return 0;
    s.backBuffer.fill(Qt::black);
    // The new pixels are not filled, so backgroundKnown must be false until a background has been
    // painted here.
    s.background = QImage(kBackBufferWidth, kBackBufferHeight, QImage::Format_RGB32);
    s.backgroundKnown = false;
    s.created = true;
    UpdateLayout();
    for (int b = 0; b < 2; ++b) {
        s.logo[b] = QImage(kEmblemWidth, kEmblemHeight, QImage::Format_RGB32);
        s.highlightBar[b] = QImage(kBarWidth, kBarHeight, QImage::Format_RGB32);
        s.leftArrow[b] = QImage(kArrowWidth, kArrowHeight, QImage::Format_RGB32);
        s.rightArrow[b] = QImage(kArrowWidth, kArrowHeight, QImage::Format_RGB32);
        // A decoration that fails to load stays blank; that is no error.
        for (QImage* blank : {&s.logo[b], &s.highlightBar[b], &s.leftArrow[b], &s.rightArrow[b]}) blank->fill(Qt::black);
        LoadBitmapToSurface(s.logo[b], kLogoResource[b]);
        LoadBitmapToSurface(s.highlightBar[b], kBarResource[b]);
        LoadBitmapToSurface(s.leftArrow[b], kLeftArrowResource[b]);
        LoadBitmapToSurface(s.rightArrow[b], kRightArrowResource[b]);
    }
    return 1;
}

void ReleaseSurfaces() {
    Surfaces& s = g_surfaces;
    if (!s.created) return;
    // Assigning an empty image drops only this reference; decoration pixels shared with the images
    // kept in artwork.cpp live on there.
    s.backBuffer = {};
    s.background = {};
    s.backgroundKnown = false;
    for (int b = 0; b < 2; ++b) {
        s.logo[b] = {};
        s.highlightBar[b] = {};
        s.leftArrow[b] = {};
        s.rightArrow[b] = {};
    }
    s.created = false;
}

}  // namespace norvi
