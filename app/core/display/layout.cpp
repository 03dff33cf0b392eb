/*
 * Reads the window's rectangles through the installed WindowOps on each call and turns changes and
 * request bits into display flags or window moves. UpdateLayout serves at most one request per
 * call, fitting before full screen, and works from rectangles read before any move, so the result
 * of a move is seen by a later call. The other functions reset cursors and step the differential
 * settings in shared state without touching the window.
 */
#include "core/display/layout.h"

#include <cstdint>

#include "core/lang/text_tables.h"
#include "core/state/program_globals.h"

namespace norvi {

namespace {

WindowOps* g_windowOps = nullptr;

constexpr int kFitClientWidth = 801;
constexpr int kFitClientHeightLessBottom = 551;  // 50 + 501: the picture below the top strip
constexpr int kFitClientHeight = 568;
constexpr int kCentringShift = 50;  // a centred window sits 50 pixels left of centre
constexpr int kFitRequest = 1;
constexpr int kFullScreenRequest = 2;
constexpr int kFullScreenOffEntry = 66;
constexpr int kFullScreenOnEntry = 39;

void fitWindow(WindowOps& ops, const Rect& window, const Rect& client) {
    DisplayState& d = g_display;
    // The fit request stays set after a move and ends when a later call finds the client area at
    // its target size. A waiting full-screen request is dropped with it.
    if (client.width() == kFitClientWidth && client.height() == kFitClientHeightLessBottom + d.bottomMargin) {
        d.windowRequest &= ~(kFitRequest | kFullScreenRequest);
        return;
    }
    const int screenW = ops.screenWidth();
    const int screenH = ops.screenHeight();
    // Adds the frame's own thickness to the wanted client size: a window 816 wide with a client
    // area of 800 becomes 817.
    int width = window.width() + kFitClientWidth - client.width();
    int height = window.height() + kFitClientHeight - client.height();
    // A window that cannot fit is clipped to the screen and not tried again.
    if (width >= screenW) {
        width = screenW;
        d.windowRequest &= ~(kFitRequest | kFullScreenRequest);
    }
    if (height >= screenH) {
        height = screenH;
        d.windowRequest &= ~(kFitRequest | kFullScreenRequest);
    }
    int x = screenW / 2 - width / 2;
    const int y = screenH / 2 - height / 2;
    // On a screen 1920 wide, a window of 817 starts at 960 - 408 = 552 and moves to 502. A start
    // below 50 is left alone, as the shift would push it off the left edge.
    if (x >= kCentringShift) x -= kCentringShift;
    ops.moveWindow({x, y, x + width, y + height});
}

void toggleFullScreen(WindowOps& ops, const Rect& window) {
    DisplayState& d = g_display;
    if (d.fullScreen) {
        ops.moveWindow(d.savedWindowRect);
        d.fullScreen = 0;
        ops.fullScreenChanged(false);
        d.hintText = TextEntry(kFullScreenOffEntry);
    } else {
        // Saved before the move, since this is the rectangle restored when full screen ends.
        d.savedWindowRect = window;
        ops.moveWindow({0, 0, ops.screenWidth(), ops.screenHeight()});
        d.fullScreen = 1;
        ops.fullScreenChanged(true);
        d.hintText = TextEntry(kFullScreenOnEntry);
    }
    // Cleared in the same call, or the next frame would toggle back.
    d.windowRequest &= ~kFullScreenRequest;
}

}  // namespace

void setWindowOps(WindowOps* ops) { g_windowOps = ops; }

void UpdateLayout() {
    if (g_windowOps == nullptr) return;
    WindowOps& ops = *g_windowOps;
    DisplayState& d = g_display;
    const Rect window = ops.windowRect();
    const Rect client = ops.clientRect();
    if (window != d.lastWindowRect) {
        d.lastWindowRect = window;
        d.windowMoved = 1;
    }
    d.clientRect = client;
    d.rightMargin = 0;
    d.topMargin = 50;
    // The surface size is not updated here, so the flag is raised on each call until the stored
    // size matches the client area.
    if (client.width() != d.surfaceClientW || client.height() != d.surfaceClientH) d.recreateSurfaces = 1;

    if (d.windowRequest & kFitRequest)
        fitWindow(ops, window, client);
    else if (d.windowRequest & kFullScreenRequest)
        toggleFullScreen(ops, window);
}

void ResetCursors() {
    DisplayState& d = g_display;
    const int32_t left = g_drives.ScreenLeft;
    const int32_t right = g_drives.ScreenRight;
    d.hCursorY[0] = 450;
    d.hCursorY[1] = 50;
    // Sets only the extent along each line; UpdateLineHitBoxes supplies the coordinate that
    // follows the line.
    for (int id : {34, 35}) {
        ScreenElementTable[id].y = 0;
        ScreenElementTable[id].height = 500;
    }
    g_drives.TriggerX = left + 50;
    for (int id : {36, 37}) {
        ScreenElementTable[id].x = left;
        ScreenElementTable[id].width = right - left;
    }
    d.vCursor2X = right - 50;
}

void CycleDiffChannel(int k) {
    if (k != 0 && k != 1) return;
    int32_t& channel = k == 0 ? g_drives.DiffChannelA : g_drives.DiffChannelB;
    // Added as unsigned, so the largest value wraps to a negative one, which the range test turns
    // into 0. With 4 channels, 3 steps to 4 and so to 0.
    const int32_t next = int32_t(uint32_t(channel) + 1);
    channel = next >= 0 && next < g_drives.ChannelCount ? next : 0;
}

void ToggleDiff() { g_drives.DiffOn = int32_t(uint32_t(g_drives.DiffOn) + 1); }

}  // namespace norvi
