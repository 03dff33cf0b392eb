/*
 * Maps bar positions to window ends in the sample ring and back. Thumb and button moves clamp
 * historyPos and pass through ApplyHistoryPos, which moves the shown channels together;
 * HistoryFollowTick goes the other way and derives historyPos from the history channel's window
 * end. Both directions measure from that channel's ring mark 1, and HistoryBarCreated picks the
 * channel, so it has to run first.
 */
#include "core/commands/history_bar.h"

#include <algorithm>

#include "core/commands/key_operations.h"
#include "core/commands/wheel.h"
#include "core/state/channel_scale.h"
#include "core/state/floating_windows.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr uint32_t kHistoryStep = 2047;  // samples per bar position
constexpr uint32_t kHistoryStart = 2;    // position 0 ends this far after ring mark 1
constexpr int kThumbOrigin = 4096;       // scroll position = 4096 - historyPos
constexpr int kBarLeftOfCentre = 300, kBarAboveCentre = 210;

int channelsInUse() { return std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels); }

void showThumb() { g_historyBar.scrollPos = kThumbOrigin - g_historyBar.historyPos; }

}  // namespace

void HistoryBarCreated() {
    g_historyBar.historyOpen = 1;
    g_historyBar.historyChannel = CurrentSlot();
}

void HistoryBarDestroyed() { g_historyBar.historyOpen = 0; }

void HistoryBarPlace(const Rect& mainWindow, int& x, int& y) {
    if (g_historyBar.barMoved) {
        x = g_historyBar.barRect.left;
        y = g_historyBar.barRect.top;
        return;
    }
    x = (mainWindow.left + mainWindow.right) / 2 - kBarLeftOfCentre;
    y = (mainWindow.top + mainWindow.bottom) / 2 - kBarAboveCentre;
}

void NoteHistoryBarMoved(const Rect& r) {
    g_historyBar.barRect = r;
    g_historyBar.barMoved = 1;
}

void ApplyHistoryPos() {
    HistoryBarState& h = g_historyBar;
    if (h.historyPos == h.appliedPos) return;
    T_ssDrives_& r = g_drives;
    const uint32_t m = r.RingMark1[h.historyChannel];
    // Position 3 ends 2 + 2047 * 3 = 6143 samples after the mark; the mask wraps the sum at the
    // ring's end.
    const uint32_t e = (m + kHistoryStart + kHistoryStep * uint32_t(h.historyPos)) & kRingMask;
    for (int c = 0; c < channelsInUse(); ++c) {
        if ((r.ChannelShown[c] & 1) == 0) continue;
        // Adds the same distance e - m to each channel's own mark, so channels with different
        // marks stay aligned.
        const uint32_t end = (r.RingMark1[c] - m + e) & kRingMask;
        r.PointComData[c] = r.FollowPos[c] = r.WindowEnd[c] = end;
    }
    h.appliedPos = h.historyPos;
    showThumb();
}

void HistoryThumb(int t) {
    g_historyBar.historyPos = kHistoryPositions - std::clamp(t, 0, kHistoryPositions);
    ApplyHistoryPos();
}

void HistoryButton(int step) {
    g_historyBar.historyPos = std::clamp(g_historyBar.historyPos + step, 0, kHistoryPositions);
    ApplyHistoryPos();
}

void HistoryArrow(bool left) { ScrollStored(left, RaiseWheelSpeed()); }

void HistoryFollowTick() {
    HistoryBarState& h = g_historyBar;
    const uint32_t end = g_drives.WindowEnd[h.historyChannel];
    if (end == h.seenWindowEnd) return;
    h.seenWindowEnd = end;
    // Inverts ApplyHistoryPos: an end 6143 after the mark gives (6143 - 1) / 2047 = 3, and ends
    // between two positions round down.
    h.historyPos = int(((end - g_drives.RingMark1[h.historyChannel] - 1) & kRingMask) / kHistoryStep);
    showThumb();
}

void HistoryBarEnter() {
    if (!RecordLive()) g_drives.RunFlags |= 1;
}

}  // namespace norvi
