/*
 * Checks a device status, counts the outcome and copies a valid one into the record. The reply and
 * record forms differ in their check and decoding; both then go through apply, while a failed one
 * changes nothing in the record but BadReplies.
 */
#include "device_status.h"

#include <algorithm>

#include "channel_index.h"
#include "common/relaxed.h"
#include "frames.h"
#include "trace.h"

namespace zelk {

namespace {

void apply(T_ssDrives_& r, const frames::DeviceStatus& s) {
    ++r.GoodReplies;
    r.ClockConnectHardware = kWatchdogReload;
    r.DeviceDipNumber = s.samplesPerScreen;
    if (loadRelaxed(r.AcqMode) == 1) r.StreamChannel = s.streamChannel;
    const int32_t t = slotOf(r.TriggerChannel);
    if (s.triggerFlag) {
        r.TriggerEnable[t] |= 2;
        r.PrevStepPos = r.StepPos[t];
        // The offset counts back from PointComData and is held to one screen: with 500 samples per
        // screen, 600 becomes 500. PrevStepPos had to be saved above, before StepPos is
        // overwritten.
        const uint32_t offset = std::min(s.triggerOffset, uint32_t(r.DeviceDipNumber));
        r.StepPos[t] = r.PointComData[t] - offset;
        r.LastStepPos = r.StepPos[t];
        r.TrigWritePos = r.PointComData[t];
    } else {
        r.TriggerEnable[t] &= ~2;
    }
    r.LevelScaleMask = s.levelScaleMask;
    r.ChDisplayEnStatusFormMcu = s.streamMask;
}

}  // namespace

void applyStatusReply(T_ssDrives_& r) {
    uint8_t body[6];
    for (int i = 0; i < 6; ++i) body[i] = uint8_t(r.ReplyBytes[i + 1]);
    if (!frames::statusReplyValid(body)) {
        ++r.BadReplies;
        return;
    }
    apply(r, frames::decodeStatusReply(body));
}

void applyStatusRecord(T_ssDrives_& r, const uint8_t* record) {
    TraceFormat(3, "R_Ctr[%d %d] %s", r.BadReplies, r.GoodReplies,
                HexDump(record, frames::kStatusRecordSize).c_str());
    if (!frames::statusRecordValid(record)) {
        ++r.BadReplies;
        return;
    }
    apply(r, frames::decodeStatusRecord(record));
}

}  // namespace zelk
