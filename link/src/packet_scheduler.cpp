// The packet family's requests: one 16-byte request per pass, describing the selected
// channel and, every second pass, another shown channel. A change of the selected
// channel's request holds off samples (a DTR pulse on a COM port, the bridge's IO line
// on the network) for this and the next three passes and clears the link statistics.

#include <cstring>
#include <mutex>

#include "channel_index.h"
#include "common/relaxed.h"
#include "frames.h"
#include "link_state.h"
#include "net_link.h"
#include "platform/clock.h"
#include "port_search.h"
#include "receive_parser.h"
#include "request_scheduler.h"
#include "serial_handle.h"
#include "trace.h"

namespace zelk {

namespace {

constexpr size_t kBufferSize = 24;  // 16 bytes are sent
constexpr size_t kRequestSize = frames::kPacketRequestSize;
constexpr uint8_t kRepeatAfterChange = 4;
constexpr int kHoldSteps = 5;
constexpr uint32_t kTicksPerComPass = 12;
constexpr uint8_t kTransferSlow = 13;
constexpr uint8_t kTransferFast = 22;

// One per variant: COM port and network.
struct PassState {
    uint8_t repeat = 0;
    uint32_t counterA = 0;  // passes that held for a change
    uint32_t counterB = 0;  // passes that described another channel
    uint32_t counterC = 0;  // requests handed on
    int32_t cyclePosition = 0;
    bool oddPass = false;
};

struct PacketSchedulerState {
    uint8_t request[kBufferSize] = {};
    uint8_t selectedCopy[kBufferSize] = {};  // last request built for the selected channel
    PassState com;
    PassState net;
    uint32_t comTicks = 0;
    uint32_t lastReopen = 0;
};

PacketSchedulerState g_packetSched;

// Builds the request for channel c into the request buffer; for the selected channel it
// reports whether the request differs from the last one (the trigger level and the
// transfer mode do not count).
bool buildPacketRequest(const T_ssDrives_& r, int32_t c, bool selected) {
    PacketSchedulerState& s = g_packetSched;
    uint8_t* f = s.request;
    const int32_t count = channelCountOf(r);
    const uint8_t linkKind = loadRelaxed(r.LinkKind);
    std::memset(f, 0, kBufferSize);
    f[0] = frames::kFrameStart;
    f[1] = 0x0F;
    f[2] = frames::timeBaseByte(r.TimeSizeAdj, loadRelaxed(r.AcqMode));
    const uint16_t w = frames::triggerWord(frames::preTriggerLength(r), c, r.TriggerEdge[c], r.TriggerEnable[c]);
    f[4] = uint8_t(w);
    f[5] = uint8_t(w >> 8);
    f[6] = uint8_t(r.HeightExtent[c]);
    f[7] = uint8_t(r.ChannelOffset[c]);
    f[8] = uint8_t(c + 8 * (linkKind & 0x1F));
    f[9] = frames::channelMaskOf(r.ChannelShown, count);
    int32_t shown = 0;
    for (int32_t k = 0; k < count; ++k) shown += r.ChannelShown[k] & 1;

    bool changed = false;
    if (selected && std::memcmp(f, s.selectedCopy, kBufferSize) != 0) {
        std::memcpy(s.selectedCopy, f, kBufferSize);
        changed = true;
    }
    if (linkKind != 1)
        f[10] = kTransferSlow;
    else
        f[10] = shown < 2 && (f[2] & 0x3F) < 26 ? kTransferSlow : kTransferFast;
    f[3] = r.TriggerLevel[c];
    f[15] = frames::packetCheckByte(f);
    return changed;
}

template <class Send>
void schedulerPass(PassState& p, Send send) {
    const T_ssDrives_& r = *g_link.record;
    const int32_t current = slotOf(r.CurrentChannel);
    if (buildPacketRequest(r, current, true)) {
        p.repeat = kRepeatAfterChange;
        clearPacketStatistics();
    }
    if (p.repeat != 0) {
        ++p.counterA;
        hold(kHoldSteps);
        --p.repeat;
    }
    p.oddPass = !p.oddPass;
    if (p.oddPass) {
        const int32_t count = channelCountOf(r);
        p.cyclePosition = p.cyclePosition + 1 >= count ? 0 : p.cyclePosition + 1;
        const int32_t c = p.cyclePosition;
        if (c != current && (r.ChannelShown[c] & 1)) {
            ++p.counterB;
            buildPacketRequest(r, c, false);
        }
    }
    const uint8_t* f = g_packetSched.request;
    if (!send(f)) return;
    ++p.counterC;
    TraceFormat(1, "Send[%d %d %d] %s", int(p.counterA), int(p.counterB), int(p.counterC),
                HexDump(f, kRequestSize).c_str());
}

}  // namespace

void packetComTick() {
    if (g_link.record == nullptr) return;
    PacketSchedulerState& s = g_packetSched;
    if (reopenCheck(s.lastReopen)) hold(kHoldSteps);
    std::lock_guard lock(g_serial.mutex);
    platform::SerialPort* port = g_serial.port.get();
    dtrPulseStep(port, platform::tickCount());
    countDownQuiet();
    if (++s.comTicks < kTicksPerComPass) return;
    s.comTicks = 0;
    schedulerPass(s.com, [port](const uint8_t* f) {
        if (port == nullptr) return false;
        const auto status = port->status();
        if (!status || status->outQueue != 0) return false;
        port->purge(platform::kPurgeTxAbort | platform::kPurgeTxClear);
        return port->write(f, kRequestSize) == long(kRequestSize);
    });
}

void networkRequestPass() {
    if (g_link.record == nullptr) return;
    schedulerPass(g_packetSched.net,
                  [](const uint8_t* f) { return g_link.net.DataSendBuf(f, int32_t(kRequestSize)) != 0; });
}

void resetPacketScheduler() { g_packetSched = PacketSchedulerState{}; }

}  // namespace zelk
