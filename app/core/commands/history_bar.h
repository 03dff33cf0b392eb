#pragma once
// The history bar's rules: where it appears, how a bar position 0..4098 places every
// shown channel's window in its ring, how its buttons, thumb and arrows move it, and how
// its thumb follows windows moved by keys or the mouse. The Qt bar calls these and shows
// g_historyBar.scrollPos.

#include "core/state/display_state.h"

namespace norvi {

/// The bar was created: open flag set, the history channel is the current channel.
void HistoryBarCreated();
/// The bar was destroyed.
void HistoryBarDestroyed();
/// Where the bar appears: its last place when it was moved in this run, else centred
/// above the middle of the main window's rectangle (screen coordinates).
void HistoryBarPlace(const Rect& mainWindow, int& x, int& y);
/// The bar was dragged to r.
void NoteHistoryBarMoved(const Rect& r);
/// Applies historyPos when it differs from the position applied last: every shown
/// channel's window ends 2 + 2047 x historyPos samples after its ring mark 1.
void ApplyHistoryPos();
/// The thumb was dragged or released at t (0..4098): historyPos = 4098 - t.
void HistoryThumb(int t);
/// The end buttons: +1 the left (1027), -1 the right (1028), within 0..4098.
void HistoryButton(int step);
/// The scroll bar's own arrows: the left one scrolls the stored data forward, the right
/// one backward, by the raised step speed.
void HistoryArrow(bool left);
/// Timer 1 (10 ms): the thumb follows the history channel's window end.
void HistoryFollowTick();
/// Enter or Escape on the bar: while paused, the live bit is set (acquisition resumes).
void HistoryBarEnter();

}  // namespace norvi
