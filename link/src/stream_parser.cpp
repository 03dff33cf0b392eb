// Stream family: sample bytes flow between status replies; a 0xFF starts a reply, whose
// bytes are counted (not looked at) into ReplyBytes.

#include <cstring>

#include "channel_index.h"
#include "device_status.h"
#include "link_state.h"
#include "receive_parser.h"
#include "request_scheduler.h"
#include "sample_store.h"

namespace zelk {

namespace {

struct StreamParserState {
    bool inFrame = false;  // a status reply is being collected into ReplyBytes
    int32_t index = 0;
};

StreamParserState g_stream;

constexpr int32_t kReplyBytesKept = 7;
constexpr int32_t kShortestParsedReply = 5;

// Samples are stored only while acquisition runs, no DTR pulse runs, the watchdog has
// not run out and the settings cycle has finished.
bool gateOpen(const T_ssDrives_& r) {
    return acquiring(r) && !dtrPulseRunning() && r.ClockConnectHardware != 0 && settingsCycleFinished();
}

void replyByte(T_ssDrives_& r, uint8_t b) {
    StreamParserState& s = g_stream;
    r.ClockConnectHardware = kWatchdogReload;
    if (s.index < kReplyBytesKept) r.ReplyBytes[s.index] = b;  // a longer reply is only counted
    if (s.index + 1 >= r.ReplyBytes[0]) {
        s.inFrame = false;
        if (r.ReplyBytes[0] >= kShortestParsedReply) applyStatusReply(r);
    } else {
        ++s.index;
    }
}

}  // namespace

void parseStream(const uint8_t* bytes, size_t count) {
    T_ssDrives_* record = g_link.record;
    if (record == nullptr) return;
    T_ssDrives_& r = *record;
    StreamParserState& s = g_stream;
    size_t i = 0;
    while (i < count) {
        if (s.inFrame) {
            replyByte(r, bytes[i++]);
        } else if (bytes[i] == 0xFF) {
            s.inFrame = true;
            s.index = 0;
            ++i;
        } else {
            // Every byte up to the next 0xFF is a sample.
            const void* ff = std::memchr(bytes + i, 0xFF, count - i);
            const size_t end = ff != nullptr ? size_t(static_cast<const uint8_t*>(ff) - bytes) : count;
            if (gateOpen(r)) storeSamples(r, Family::Stream, bytes + i, end - i);
            i = end;
        }
    }
    if (!acquiring(r)) {
        const int32_t c = slotOf(r.StreamChannel);
        r.PointComData[c] = r.FollowPos[c];
    }
}

void ageStreamParser(const T_ssDrives_& r) {
    if (r.ClockConnectHardware < 490) g_stream.inFrame = false;
}

void resetStreamParser() { g_stream = StreamParserState{}; }

}  // namespace zelk
