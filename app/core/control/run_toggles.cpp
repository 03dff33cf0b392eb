/*
 * Flips the record's run state and trigger switch and brings the dependent positions and flags
 * into line. Loops over channels stop at ChannelCount, limited to 0..kMaxChannels, so a bad count
 * cannot run past the arrays.
 */
#include "core/control/run_toggles.h"

#include <algorithm>

#include "core/state/program_globals.h"

namespace norvi {
namespace {

int channelsInUse() { return std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels); }

}  // namespace

void ToggleRun() {
    T_ssDrives_& r = g_drives;
    // Inverting every bit also flips bit 0, the one tested below.
    r.RunFlags = ~r.RunFlags;
    r.TimeSizeOnLock = r.TimeSizeAdj;
    if ((r.RunFlags & 1) == 0) {
        for (int c = 0; c < channelsInUse(); ++c)
            r.FollowPos[c] = r.PointComData[c] = r.TriggerPos[c] = r.StepPos[c] = r.WindowEnd[c];
        g_link.SetRxDataEndPointC();
        r.TimebaseCopy = r.TimeSizeAdj;
    } else {
        for (int c = 0; c < channelsInUse(); ++c)
            r.WindowEnd[c] = r.FollowPos[c] = r.PointComData[c] = r.TriggerPos[c] = r.StepPos[c] = r.RingMark1[c];
    }
}

void ToggleTrigger() {
    T_ssDrives_& r = g_drives;
    r.AutoLevelPending = 1;
    const int t = r.TriggerChannel;
    if (t < 0 || t >= kChannelSlots) {
        r.TriggerChannel = 0;
        return;
    }
    if (r.ChannelShown[t] & 1) r.TriggerEnable[t] ^= 1;
    if (r.TriggerEnable[t] & 1)
        for (int i = 0; i < channelsInUse(); ++i)
            if (i != t) r.TriggerEnable[i] = 0;
    // With ChannelCount 4, mask 0x05 and t = 1, bit 1 is clear, so channel 0 is selected.
    if (t >= r.ChannelCount || (r.ChDisplayEnStatusFormMcu & (1 << t)) == 0) {
        r.TriggerEnable[t] = 0;
        r.TriggerChannel = 0;
    }
}

}  // namespace norvi
