#include "gui/picture/render_frame.h"

#include <QPainter>

#include <cstring>
#include <utility>

#include "core/display/compose_frame.h"
#include "core/display/display_list.h"
#include "core/display/layout.h"
#include "core/display/window_handle.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "gui/picture/painter_canvas.h"
#include "gui/picture/surfaces.h"

namespace norvi {
namespace {

FramePresenter* presenter = nullptr;

constexpr int kMinPresentSize = 50;

class PictureRenderer final : public FrameRenderer {
public:
    void renderFrame() override { RenderFrame(); }
    void recreateSurfaces() override {
        ReleaseSurfaces();
        CreateSurfaces(mainFrameHandle);
    }
};

// The list of the frame being composed; its storage is kept from frame to frame.
DisplayList& frameList() {
    static DisplayList list;
    return list;
}

// The frame's background (fill, emblem, grid) into the back buffer: painted once into
// the surfaces' background image while its operations stay the same, and copied whole
// from there.
void paintBackground(const DisplayList& list, Surfaces& s) {
    const uint64_t digest = list.backgroundDigest();
    if (!s.backgroundKnown || digest != s.backgroundDigest) {
        QPainter painter(&s.background);
        PainterCanvas canvas(painter, s);
        list.playBackgroundTo(canvas);
        s.backgroundDigest = digest;
        s.backgroundKnown = true;
    }
    std::memcpy(s.backBuffer.bits(), s.background.constBits(), size_t(s.backBuffer.sizeInBytes()));
}

}  // namespace

FrameRenderer& pictureRenderer() {
    static PictureRenderer renderer;
    return renderer;
}

void setFramePresenter(FramePresenter* p) { presenter = p; }

void RenderFrame() {
    UpdateLayout();
    CountFrame();
    Surfaces& s = g_surfaces;
    if (!s.created) {  // every blit of this frame would fail
        ++g_display.recreateSurfaces;
        return;
    }
    DisplayList& list = frameList();
    list.reset();
    ComposeFrame(list);
    // The same operations draw the same picture: the one on screen is still right.
    const uint64_t digest = list.digest();
    if (s.presentedKnown && digest == s.presentedDigest) return;
    paintBackground(list, s);
    {
        QPainter painter(&s.backBuffer);
        PainterCanvas canvas(painter, s);
        list.playForegroundTo(canvas);
    }
    if (PresentFrame()) {
        s.presentedDigest = digest;
        s.presentedKnown = true;
    }
}

bool PresentFrame() {
    WindowOps* ops = windowOpsOf(mainFrameHandle);
    const Rect client = ops ? ops->clientRect() : Rect{};
    if (client.width() < kMinPresentSize || client.height() < kMinPresentSize) return false;
    Surfaces& s = g_surfaces;
    if (!s.created) {
        ++g_display.recreateSurfaces;
        return false;
    }
    // Every frame is composed from scratch, so the buffers can trade places.
    std::swap(s.presented, s.backBuffer);
    if (s.backBuffer.size() != QSize(kBackBufferWidth, kBackBufferHeight))
        s.backBuffer = QImage(kBackBufferWidth, kBackBufferHeight, QImage::Format_RGB32);
    if (presenter) presenter->framePresented();
    return true;
}

}  // namespace norvi
