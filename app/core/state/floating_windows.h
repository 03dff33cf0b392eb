#pragma once
// The state of the windows that float beside the main window: the extension window
// (continuous capture and custom channel) with its docking switch, the history bar shown
// while stored data is viewed, and the wheel's step speed that the bar's timer lets decay.

#include <cstdint>

#include "core/state/display_state.h"

namespace norvi {

/// A test resets it with g_extension = {}.
struct ExtensionWindowState {
    int extensionOpen = 0;     // the extension window exists
    int extensionDocked = 1;   // bit 0: the window keeps to the main window's right edge
    int refreshRequest = 0;    // fill the custom fields from the stored values on the next timer tick
    int listActive = 0;        // the channel list has the keyboard
    int lastValidChannel = 0;  // custom channel selected last that could be customised
};
extern ExtensionWindowState g_extension;

/// Range of the history bar's scroll bar and its positions.
inline constexpr int kHistoryPositions = 4098;

/// A test resets it with g_historyBar = {}.
struct HistoryBarState {
    int historyOpen = 0;       // the bar exists
    int historyChannel = 0;    // the current channel when the bar was created
    int historyPos = 0;        // 0..4098: the window ends 2 + 2047 x historyPos after ring mark 1
    int appliedPos = 0;        // historyPos last applied to the record
    uint32_t seenWindowEnd = 0;  // the history channel's window end when last compared
    int scrollPos = 0;         // the scroll bar's position as the bar last set it
    int barMoved = 0;          // the bar was moved in this run
    Rect barRect;              // its last screen rectangle
};
extern HistoryBarState g_historyBar;

}  // namespace norvi
