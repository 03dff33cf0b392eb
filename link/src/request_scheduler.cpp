// The serial request of the stream and block families and its pacing: one byte per tick,
// the next request an interval after the last byte (300 ms after a change, 50 ms longer
// each time up to 3 s), a DTR pulse on every changed byte, the per-channel settings cycle
// after start-up and reopens, and the program's special data between requests.

#include "request_scheduler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>

#include "channel_index.h"
#include "common/relaxed.h"
#include "frames.h"
#include "link_state.h"
#include "platform/clock.h"
#include "port_search.h"
#include "receive_parser.h"
#include "serial_handle.h"

namespace zelk {

namespace {

constexpr uint32_t kIntervalAfterChangeMs = 300;
constexpr uint32_t kIntervalStepMs = 50;
constexpr uint32_t kIntervalMaxMs = 3000;
constexpr uint32_t kQuietIntervalMs = 400;
constexpr uint32_t kQuietTicks = 500;
constexpr uint32_t kRequestSize = uint32_t(frames::kSerialRequestSize);
constexpr int32_t kCyclePassesAtLoad = 4;
constexpr int32_t kCyclePassesAfterReopen = 2;
constexpr int32_t kSpecialCapacity = 256;
constexpr int32_t kSpecialAllAtOnce = 1;  // flags bit 0
constexpr int32_t kSpecialDtrFirst = 2;   // flags bit 1

struct SpecialData {
    uint8_t bytes[kSpecialCapacity] = {};
    int32_t length = 0;
    int32_t flags = 0;
    int32_t index = 0;
    bool pending = false;
};

struct SerialSchedulerState {
    uint32_t bytesLeft = 0;  // of the request going out
    uint32_t lastSendTime = 0;
    uint32_t interval = kIntervalAfterChangeMs;
    uint32_t quietCountdown = kQuietTicks;
    std::array<uint8_t, kRequestSize> lastSent = {0xFF};
    int32_t cycleCount = kCyclePassesAtLoad;
    uint8_t frameCounter = 3;
    int32_t cycleChannel = 0;
    SpecialData special;
    uint32_t lastReopen = 0;
};

SerialSchedulerState g_sched;

constexpr unsigned kPurgeOutput = platform::kPurgeTxAbort | platform::kPurgeTxClear;

void putSettings(uint8_t* f, const T_ssDrives_& r, int32_t c) {
    f[6] = uint8_t(r.HeightExtent[c]);
    f[7] = uint8_t(r.ChannelOffset[c]);
    f[8] = uint8_t(c & 7);
}

// The cycle channel moves k + 1 steps, k the lowest shown channel below 2 x ChannelCount
// and 9; a pass ends each time it comes back to 0.
void advanceCycleChannel(const T_ssDrives_& r, int32_t count) {
    SerialSchedulerState& s = g_sched;
    const int32_t limit = std::min(2 * count, kChannelSlots);
    int32_t k = 0;
    while (k < limit && (r.ChannelShown[k] & 1) == 0) ++k;
    if (k == limit) {
        s.cycleChannel = 0;
        --s.cycleCount;
        return;
    }
    for (int32_t step = 0; step <= k; ++step) s.cycleChannel = s.cycleChannel + 1 >= count ? 0 : s.cycleChannel + 1;
    if (s.cycleChannel == 0) --s.cycleCount;
}

bool portWritable(platform::SerialPort* port) {
    if (port == nullptr) return false;
    const auto status = port->status();
    return status && status->outQueue == 0;
}

// A 0xFF restarts the device's framing, so a request that went into a frame of special
// data would cost the device that frame: requests start only before the first byte of
// the special data or where its next frame begins.
bool betweenSpecialFrames() {
    const SpecialData& d = g_sched.special;
    return !d.pending || d.index == 0 || d.bytes[d.index] == frames::kFrameStart;
}

void sendSpecialByte(platform::SerialPort* port) {
    SpecialData& d = g_sched.special;
    port->purge(kPurgeOutput);
    if (d.flags & kSpecialDtrFirst) {
        startDtrPulse();
        d.flags &= ~kSpecialDtrFirst;
    }
    const size_t want = (d.flags & kSpecialAllAtOnce) ? size_t(d.length - d.index) : 1;
    const long written = port->write(d.bytes + d.index, want);
    if (written > 0) d.index += int32_t(written);  // a short write goes on next tick
    if (d.index >= d.length) d = SpecialData{};
}

void transmitStep(T_ssDrives_& r, platform::SerialPort* port, uint32_t now) {
    SerialSchedulerState& s = g_sched;
    for (uint32_t i = 0; i < kRequestSize; ++i) {
        if (r.RequestFrame[i] != s.lastSent[i]) {
            startDtrPulse();
            s.interval = kIntervalAfterChangeMs;
        }
    }
    // The quiet countdown holds the interval at 400 ms whatever the changes, so it also
    // governs the start of the request that carries a change.
    const uint32_t interval = s.quietCountdown != 0 ? kQuietIntervalMs : s.interval;
    if (s.bytesLeft == 0 && now - s.lastSendTime >= interval && betweenSpecialFrames()) {
        s.lastSendTime = now;
        s.bytesLeft = kRequestSize;
        if (s.interval < kIntervalMaxMs) s.interval += kIntervalStepMs;
    }
    if (s.quietCountdown != 0) s.interval = kQuietIntervalMs;

    if (s.bytesLeft != 0) {
        if (!portWritable(port)) return;
        port->purge(kPurgeOutput);
        r.RequestFrame[0] = frames::kFrameStart;
        const uint32_t at = kRequestSize - s.bytesLeft;
        if (port->write(&r.RequestFrame[at], 1) != 1) return;  // the byte goes on a later tick
        s.lastSendTime = now;
        s.lastSent[at] = r.RequestFrame[at];
        --s.bytesLeft;
    } else if (s.special.pending && portWritable(port)) {
        sendSpecialByte(port);
    }
}

}  // namespace

void buildSerialRequest(T_ssDrives_& r, bool model52A) {
    SerialSchedulerState& s = g_sched;
    uint8_t* f = r.RequestFrame;
    const int32_t count = channelCountOf(r);
    const int32_t t = slotOf(r.TriggerChannel);
    f[1] = 9;
    f[2] = frames::timeBaseByte(r.TimeSizeAdj, loadRelaxed(r.AcqMode));
    const uint16_t w = frames::triggerWord(frames::preTriggerLength(r), t, r.TriggerEdge[t], r.TriggerEnable[t]);
    f[3] = uint8_t(w);
    f[4] = uint8_t(w >> 8);
    if (r.AutoLevelPending == 0) f[5] = r.TriggerLevel[t];  // else the level being measured stays
    if (s.cycleCount != 0) {
        ++s.frameCounter;
        if (s.frameCounter % 4 == 0) {
            putSettings(f, r, s.cycleChannel);
            advanceCycleChannel(r, count);
        }
    } else if (r.CurrentChannel >= 0 && r.CurrentChannel < count) {
        putSettings(f, r, r.CurrentChannel);
    }
    uint8_t mask = frames::channelMaskOf(r.ChannelShown, count);
    // That model needs two channels at the fast time bases: a lone channel gets a partner.
    if (model52A && (f[2] & 0x3F) >= 26 && std::popcount(mask) == 1) mask = mask == 1 ? 3 : uint8_t(mask | 1);
    f[9] = mask;
    frames::sealSerialRequest(f);
}

bool settingsCycleFinished() { return g_sched.cycleCount == 0; }

void countDownQuiet() {
    if (g_sched.quietCountdown != 0) --g_sched.quietCountdown;
}

int32_t setSendSpecialData(const uint8_t* bytes, int32_t length, int32_t flags) {
    SpecialData& d = g_sched.special;
    // More than the buffer holds is refused like a busy buffer: nothing is sent cut short.
    if (d.pending || bytes == nullptr || length <= 0 || length > kSpecialCapacity) return 0;
    std::memcpy(d.bytes, bytes, size_t(length));
    d.length = length;
    d.flags = flags;
    d.index = 0;
    d.pending = true;
    return 1;
}

void serialTick(bool model52A) {
    T_ssDrives_* record = g_link.record;
    if (record == nullptr) return;
    T_ssDrives_& r = *record;
    SerialSchedulerState& s = g_sched;
    if (reopenCheck(s.lastReopen)) {
        s.cycleCount = kCyclePassesAfterReopen;
        startDtrPulse();
    }
    // Read after the reopen, which takes time: the pulse it started must not look older
    // than it is.
    const uint32_t now = platform::tickCount();
    std::lock_guard lock(g_serial.mutex);
    platform::SerialPort* port = g_serial.port.get();
    dtrPulseStep(port, now);
    if (r.ClockConnectHardware != 0) --r.ClockConnectHardware;
    ageSerialParsers();
    countDownQuiet();
    if (s.bytesLeft == 0 && !s.special.pending) buildSerialRequest(r, model52A);

    const int32_t acqMode = loadRelaxed(r.AcqMode);
    if (acqMode != 1 && acqMode != 2) return;
    const std::span<const uint8_t> input = readSerialInput(port);
    if (acqMode == 1)
        parseStream(input.data(), input.size());
    else
        parseBlock(input.data(), input.size());
    transmitStep(r, port, now);
}

void resetSerialScheduler() { g_sched = SerialSchedulerState{}; }

void resetRequestScheduler() {
    resetSerialScheduler();
    resetDtrPulse();
    resetPacketScheduler();
}

}  // namespace zelk
