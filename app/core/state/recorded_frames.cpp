#include "core/state/recorded_frames.h"

#include <algorithm>

#include "core/state/channel_scale.h"
#include "core/state/program_globals.h"

namespace norvi {

RecordedFrames g_recordedFrames;

namespace {

int channelsInUse() { return std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels); }

// Ring positions only grow (modulo 2^32): a is later than b when it lies less than half
// the counter's range ahead.
bool later(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

}  // namespace

void NoteWrittenData() {
    if (!RecordLive()) return;
    for (int c = 0; c < channelsInUse(); ++c) {
        uint32_t& newest = g_recordedFrames.newestWritten[c];
        if (later(g_drives.PointComData[c], newest)) newest = g_drives.PointComData[c];
    }
}

bool RecordedFrameIntact(int frame, uint32_t span) {
    if (frame < 1 || frame > kRecordedFrames || span > kRingSize) return false;
    for (int c = 0; c < channelsInUse(); ++c) {
        if ((g_drives.ChannelShown[c] & 1) == 0) continue;
        uint32_t newest = g_recordedFrames.newestWritten[c];
        if (RecordLive() && later(g_drives.PointComData[c], newest)) newest = g_drives.PointComData[c];
        // A window end ahead of the newest sample wraps to a huge distance: stale as well.
        if (newest - g_recordedFrames.framePositions[c][frame] > kRingSize - span) return false;
    }
    return true;
}

}  // namespace norvi
