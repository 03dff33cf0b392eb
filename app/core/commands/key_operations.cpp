/*
 * Applies single steps to the shared record g_drives and to g_display: time base, measurement
 * lines, zero line, trigger level and the window over stored data. RecordLive() divides the work:
 * while live, StepTimebase changes the acquisition index and ScrollStored does nothing; otherwise
 * the viewing index moves and scrolling works. The lines and the zero line move by g_tick.keyStep,
 * while the callers choose the trigger step and the extra scroll amount.
 */
#include "core/commands/key_operations.h"

#include <algorithm>
#include <cstdint>

#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_globals.h"
#include "core/state/picture_geometry.h"
#include "core/state/program_globals.h"
#include "core/state/spectrum_periods.h"
#include "core/state/tick_state.h"
#include "core/state/wrap_math.h"

namespace norvi {
namespace {

constexpr int kHighestLevel = 251;
constexpr int kLowestLevel = 1;
// The viewing time base may go this many indices below the acquisition time base, and one more.
constexpr int kViewingBelowAcquisition = 10;

// Channels below ChannelCount, as an index bound (a capture file may report anything).
int channelsInUse() { return std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels); }

// Moving left a value below left becomes left; moving right one at or above right becomes right.
int32_t movedWithin(int32_t value, int direction, int32_t step, int32_t left, int32_t right) {
    // Only the limit in the direction of travel is tested. With left at 0, a value of 3 moved left
    // by 5 gives -2, which becomes 0.
    const int32_t moved = add32(value, mul32(direction, step));
    if (direction < 0 && moved < left) return left;
    if (direction > 0 && moved >= right) return right;
    return moved;
}

}  // namespace

void StepTimebase(int direction) {
    T_ssDrives_& r = g_drives;
    if (RecordLive()) {
        if (direction > 0 && r.TimeSizeAdj < kHighestTimebase) {
            ++r.TimeSizeAdj;
            // True only on arriving at this index from below, so WindowEnd is copied once and
            // further steps up leave the copy alone.
            if (r.TimeSizeAdj == kFirstSlowTimebase) {
                r.SlowTimebase = 1;
                for (int c = 0; c < channelsInUse(); ++c) r.ChannelSpare[c] = r.WindowEnd[c];
            }
        } else if (direction < 0 && r.TimeSizeAdj > 0) {
            --r.TimeSizeAdj;
            if (r.TimeSizeAdj < kFirstSlowTimebase) r.SlowTimebase = 0;
        }
        return;
    }
    // The test runs before the decrement, hence the one index more: with TimeSizeAdj at 20, a
    // value of 10 may still drop to 9, where 9 + 10 is below 20 and stepping stops.
    if (direction > 0 && r.TimeSizeOnLock < kHighestTimebase)
        ++r.TimeSizeOnLock;
    else if (direction < 0 && r.TimeSizeOnLock > 0 && r.TimeSizeOnLock + kViewingBelowAcquisition >= r.TimeSizeAdj)
        --r.TimeSizeOnLock;
}

void MoveTimeLine(int direction) {
    T_ssDrives_& r = g_drives;
    const int step = g_tick.keyStep;
    if (g_display.cursorFlags & 2)
        g_display.vCursor2X = movedWithin(g_display.vCursor2X, direction, step, r.ScreenLeft, r.ScreenRight);
    else if (g_spectrumPeriods.spectrumPeriodPx == 0)
        r.TriggerX = movedWithin(r.TriggerX, direction, step, r.ScreenLeft, r.ScreenRight);
}

void MoveVoltLine(int direction) {
    int& line = g_display.hCursorY[(g_display.cursorFlags & 1) ? 1 : 0];
    line = movedWithin(line, direction, g_tick.keyStep, 0, kPictureBottom);
}

void StepOffset(int direction) {
    T_ssDrives_& r = g_drives;
    const int c = r.CurrentChannel;
    if (c < 0 || c >= channelsInUse() || r.DigitalChannel[c] != 0 || (r.ChannelShown[c] & 1) == 0) return;
    const int32_t step = g_tick.keyStep;
    int32_t& offset = r.ChannelOffset[c];
    if (direction > 0) {
        offset = add32(offset, step);
        if (offset >= g_model.offsetMax) offset = g_model.offsetMax;
    } else if (direction < 0) {
        offset = offset < add32(g_model.offsetMin, step) ? g_model.offsetMin : sub32(offset, step);
    }
}

void StepTriggerLevel(int direction, int step) {
    T_ssDrives_& r = g_drives;
    // Cleared ahead of the checks, so the automatic level ends even when the level itself can't
    // change.
    r.AutoLevelPending = 0;
    const int t = r.TriggerChannel;
    if (t < 0 || t >= kMaxChannels) return;
    if (r.DigitalChannel[t] != 0 || (r.TriggerEnable[t] & 1) == 0 || (r.ChannelShown[t] & 1) == 0) return;
    const int level = r.TriggerLevel[t];
    // The sum is formed in int and limited before the cast to eight bits: 250 + 8 gives 251 rather
    // than wrapping to 2. Downwards, level 5 with step 8 gives 1.
    if (direction > 0)
        r.TriggerLevel[t] = uint8_t(level + step >= kHighestLevel ? kHighestLevel : level + step);
    else if (direction < 0)
        r.TriggerLevel[t] = uint8_t(level >= step + 1 ? level - step : kLowestLevel);
}

void ScrollStored(bool forward, int amount) {
    T_ssDrives_& r = g_drives;
    if (RecordLive()) return;
    const int32_t halfWidth = div32(sub32(r.ScreenRight, r.ScreenLeft), 2);
    if (halfWidth < 1) return;
    // With 8001 in DipNumber[0], an area 800 wide and an amount of 3, the window moves by 8000 /
    // 400 + 3 = 23.
    const uint32_t delta = uint32_t(add32(div32(sub32(r.DipNumber[0], 1), halfWidth), amount));
    for (int c = 0; c < channelsInUse(); ++c) {
        if ((r.ChannelShown[c] & 1) == 0) continue;
        if (forward) {
            r.PointComData[c] += delta;
            // PointComData has already advanced here, and its new value is the ceiling for
            // FollowPos.
            r.FollowPos[c] = std::min(r.PointComData[c], r.FollowPos[c] + delta);
        } else {
            r.PointComData[c] -= delta;
            r.FollowPos[c] -= delta;
        }
    }
}

}  // namespace norvi
