#include "gui/picture/render_frame.h"

#include <QPainter>

#include <algorithm>
#include <utility>

#include "core/display/layout.h"
#include "core/display/window_handle.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "gui/picture/frame_parts.h"
#include "gui/picture/paint_helpers.h"
#include "gui/picture/surfaces.h"
#include "platform/clock.h"

namespace norvi {
namespace {

FramePresenter* presenter = nullptr;

// The emblem's place on the picture, right of the waveform area's left edge.
constexpr int kLogoX = 273, kLogoY = 112;
constexpr int kMinPresentSize = 50;
constexpr int kArrowedFlag = 16;

// startTick is the tick count at program start: taken during static initialisation.
const bool startTickTaken = (g_display.startTick = platform::tickCount(), true);

// Hint entry of a hovered element; 0 for an element without one.
int hoverHintEntry(int element) {
    if (element >= kZeroMarkerElement && element < kZeroMarkerElement + kMaxChannels) return 69;
    if (element >= kTriggerMarkerElement && element < kTriggerMarkerElement + kMaxChannels) return 70;
    switch (element) {
    case kVertical1Element: return 72;
    case kVertical2Element: return 73;
    case kDragHandleElement: return 74;
    case kHorizontal2Element: return 75;
    case kHorizontal1Element: return 76;
    default: return 0;
    }
}

void countFrame() {
    DisplayState& d = g_display;
    ++d.frameCount;
    const uint32_t now = platform::tickCount();
    if (now - d.lastSecondTick >= 1000) {
        d.framesPerSecond = d.frameCount;
        d.lastSecondTick = now;
        d.frameCount = 0;
    }
}

// The hovered element's hint, band and arrows.
void drawHoverHighlight(QPainter& painter) {
    DisplayState& d = g_display;
    if (!d.hoverActive || d.hoverElement < 0 || d.hoverElement >= kScreenElements) return;
    const ScreenElement& e = ScreenElementTable[d.hoverElement];
    if (!(ScreenElementTable[kDragHandleElement].state & 1))
        if (int entry = hoverHintEntry(d.hoverElement)) d.hintText = TextEntry(entry);
    const int b = BackgroundIndex(g_settings.background);
    const int x = std::max(e.x - 3, 0);
    if ((e.state & 3) == 1) painter.drawImage(QRect(x, e.y, e.width, e.height), g_surfaces.highlightBar[b]);
    if (e.flags & kArrowedFlag) {
        const int a = 2 * e.height / 3;
        painter.drawImage(QRect(x, e.y, a, e.height), g_surfaces.leftArrow[b]);
        painter.drawImage(QRect(x + e.width - a, e.y, a, e.height), g_surfaces.rightArrow[b]);
    }
}

class PictureRenderer final : public FrameRenderer {
public:
    void renderFrame() override { RenderFrame(); }
    void recreateSurfaces() override {
        ReleaseSurfaces();
        CreateSurfaces(mainFrameHandle);
    }
};

}  // namespace

FrameRenderer& pictureRenderer() {
    static PictureRenderer renderer;
    return renderer;
}

void setFramePresenter(FramePresenter* p) { presenter = p; }

void RenderFrame() {
    UpdateLayout();
    countFrame();
    Surfaces& s = g_surfaces;
    if (!s.created) {  // every blit of this frame would fail
        ++g_display.recreateSurfaces;
        return;
    }
    {
        QPainter painter(&s.backBuffer);
        painter.fillRect(s.backBuffer.rect(), QtColour(BackgroundColour(g_settings.background)));
        if (platform::tickCount() - g_display.startTick < kLogoShownMs)
            painter.drawImage(QPoint(g_drives.ScreenLeft + kLogoX, kLogoY),
                              s.logo[BackgroundIndex(g_settings.background)]);
        DrawTraces(painter);
        DrawSpectrum(painter);
        drawHoverHighlight(painter);
        DrawTexts(painter);
    }
    PresentFrame();
}

void PresentFrame() {
    WindowOps* ops = windowOpsOf(mainFrameHandle);
    const Rect client = ops ? ops->clientRect() : Rect{};
    if (client.width() < kMinPresentSize || client.height() < kMinPresentSize) return;
    Surfaces& s = g_surfaces;
    if (!s.created) {
        ++g_display.recreateSurfaces;
        return;
    }
    // Every frame is composed from scratch, so the buffers can trade places.
    std::swap(s.presented, s.backBuffer);
    if (s.backBuffer.size() != QSize(kBackBufferWidth, kBackBufferHeight))
        s.backBuffer = QImage(kBackBufferWidth, kBackBufferHeight, QImage::Format_RGB32);
    if (presenter) presenter->framePresented();
}

}  // namespace norvi
