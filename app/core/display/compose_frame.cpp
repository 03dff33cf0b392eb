/*
 * Builds a picture from back to front, each part painting over those before it on the same canvas.
 * ComposeFrame draws the background and emblem itself, then hands over to the part functions.
 * Their order also matters for state: ComposeTraces places the marker elements in
 * ScreenElementTable before ComposeHoverHighlight reads its rectangle there. CountFrame stands
 * apart and has to be called separately for the frame rate.
 */
#include "core/display/compose_frame.h"

#include <algorithm>

#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "platform/clock.h"

namespace norvi {
namespace {

// The emblem's place on the picture, right of the waveform area's left edge.
constexpr int kLogoX = 273, kLogoY = 112;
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

}  // namespace

void CountFrame() {
    DisplayState& d = g_display;
    ++d.frameCount;
    const uint32_t now = platform::tickCount();
    // The count is not scaled to an exact second: with frames 300 ms apart the fourth one closes
    // the interval at 1200 ms and 4 is stored.
    if (now - d.lastSecondTick >= 1000) {
        d.framesPerSecond = d.frameCount;
        d.lastSecondTick = now;
        d.frameCount = 0;
    }
}

void ComposeHoverHighlight(PictureCanvas& canvas) {
    DisplayState& d = g_display;
    if (!d.hoverActive || d.hoverElement < 0 || d.hoverElement >= kScreenElements) return;
    const ScreenElement& e = ScreenElementTable[d.hoverElement];
    // While bit 0 of the drag handle's state is set the hint stays as it is, though the highlight
    // is still drawn. Entry 0 also leaves the old hint standing.
    if (!(ScreenElementTable[kDragHandleElement].state & 1))
        if (int entry = hoverHintEntry(d.hoverElement)) d.hintText = TextEntry(entry);
    const int b = BackgroundIndex(g_settings.background);
    const int x = std::max(e.x - 3, 0);
    if ((e.state & 3) == 1) canvas.stretchedImage(Decoration::HighlightBar, b, {x, e.y, x + e.width, e.y + e.height});
    if (e.flags & kArrowedFlag) {
        // Each arrow is two thirds as wide as the element is high, rounded down: a height of 16
        // gives 10 pixels.
        const int a = 2 * e.height / 3;
        canvas.stretchedImage(Decoration::LeftArrow, b, {x, e.y, x + a, e.y + e.height});
        canvas.stretchedImage(Decoration::RightArrow, b, {x + e.width - a, e.y, x + e.width, e.y + e.height});
    }
}

void ComposeFrame(PictureCanvas& canvas) {
    const int b = BackgroundIndex(g_settings.background);
    canvas.clear(BackgroundColour(g_settings.background));
    if (platform::tickCount() - g_display.startTick < kLogoShownMs)
        canvas.image(Decoration::Logo, b, g_drives.ScreenLeft + kLogoX, kLogoY);
    ComposeTraces(canvas);
    ComposeSpectrum(canvas);
    ComposeHoverHighlight(canvas);
    ComposeTexts(canvas);
}

}  // namespace norvi
