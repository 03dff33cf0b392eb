// Block family: checksummed data blocks of interleaved samples and status replies. A
// block's samples are written beyond PointComData as they arrive and become visible only
// when its checksum holds; the software trigger of the trigger channel is armed by a
// candidate found inside the block and turned into TriggeredEnd once a whole screen has
// arrived after it.

#include <algorithm>
#include <cstring>

#include "channel_index.h"
#include "device_status.h"
#include "frames.h"
#include "link_state.h"
#include "receive_parser.h"
#include "request_scheduler.h"
#include "sample_store.h"

namespace zelk {

namespace {

enum class BlockState : uint8_t { Hunt, Type, Block, Status };

struct BlockParserState {
    BlockState state = BlockState::Hunt;
    int32_t index = 0;
    int32_t frameTimer = 0;  // ticks left since the last 0xFF
    uint32_t cursor[kMaxChannels] = {};
    uint32_t count = 0;  // sample bytes received of this block
    uint32_t total = 0;  // sample bytes it announced
    uint32_t sum = 0;
    uint8_t firstChecksum = 0;
    int32_t blocksSinceValid = 0;
    uint32_t candidate[kChannelSlots] = {};
    bool armed[kChannelSlots] = {};
};

BlockParserState g_block;

constexpr int32_t kFrameTimeoutTicks = 50;
constexpr uint8_t kTypeBlock = 0x05;
constexpr uint8_t kTypeStatus = 0x07;
constexpr int32_t kHeaderBytes = 4;
constexpr int32_t kReplyLength = 7;  // a status reply's length byte, and the ReplyBytes kept

void statusByte(T_ssDrives_& r, uint8_t b) {
    BlockParserState& s = g_block;
    r.ClockConnectHardware = kWatchdogReload;
    if (s.index < kReplyLength) r.ReplyBytes[s.index] = b;
    if (s.index + 1 >= r.ReplyBytes[0]) {
        s.state = BlockState::Hunt;
        if (r.ReplyBytes[0] == kReplyLength) applyStatusReply(r);
    } else {
        ++s.index;
    }
}

void typeByte(T_ssDrives_& r, uint8_t b) {
    BlockParserState& s = g_block;
    if (b == kTypeStatus) {
        r.ReplyBytes[0] = kReplyLength;
        s.state = BlockState::Status;
        s.index = 1;
        return;
    }
    if (b != kTypeBlock || !acquiring(r)) {
        s.state = BlockState::Hunt;
        return;
    }
    s.state = BlockState::Block;
    ++s.blocksSinceValid;
    ++r.PendingBlocks;
    s.index = 0;
    s.sum = frames::kBlockSumStart;
    const int32_t count = channelCountOf(r);
    const uint32_t mask = uint32_t(r.ChDisplayEnStatusFormMcu);
    r.StreamChannel = 0;
    for (int32_t c = count - 1; c >= 0; --c)
        if ((mask >> c) & 1) r.StreamChannel = c;
    for (int32_t c = 0; c < count; ++c)
        if ((mask >> c) & 1) s.cursor[c] = r.PointComData[c] + 1;
}

void headerByte(T_ssDrives_& r, uint8_t b) {
    BlockParserState& s = g_block;
    r.BlockHeader[s.index++] = b;
    s.sum += b;
    if (s.index < kHeaderBytes) return;
    s.count = 0;
    const uint32_t channels = uint32_t(r.BlockHeader[1]);
    const uint32_t n = frames::blockSamplesPerChannel(uint8_t(r.BlockHeader[2]), uint8_t(r.BlockHeader[3]));
    if (channels > frames::kMaxBlockChannels || n > frames::kMaxBlockSamples) {
        s.state = BlockState::Hunt;
        return;
    }
    s.total = channels * n;
}

// The software trigger of the trigger channel t over its samples in a span of the block
// (place k of the cycle, from cursor `first` on): the first edge becomes the candidate,
// P samples before it, and arms it; an armed channel is not tested.
void findCandidate(const T_ssDrives_& r, int32_t t, const uint8_t* bytes, size_t n, const ChannelCycle& cycle,
                   uint32_t k, uint32_t first) {
    BlockParserState& s = g_block;
    const TriggerSpec trigger = triggerSpecOf(r, t);
    const uint32_t pre = uint32_t(frames::preTriggerLength(r));
    uint8_t& p = g_sampleStore.previous[size_t(Family::Block)][t];
    const size_t count = cycle.samplesOf(k, n);
    for (size_t j = 0; j < count; ++j) {
        const uint8_t b = bytes[k + j * cycle.length];
        const bool fires = triggerFires(trigger, b, p);
        p = b;
        if (fires) {
            s.candidate[t] = (first + uint32_t(j) - pre) & kRingMask;
            s.armed[t] = true;
            return;
        }
    }
}

// Sample bytes of the block on one channel cycle: into the rings at the cursors, the
// means, the trigger candidate of the trigger channel and the running checksum.
void storeOnCycle(T_ssDrives_& r, const uint8_t* bytes, size_t n, const ChannelCycle& cycle,
                  const ChannelSteps& steps) {
    BlockParserState& s = g_block;
    uint32_t before[kMaxChannels];
    std::memcpy(before, s.cursor, sizeof before);
    writeRings(r, bytes, n, cycle, s.cursor);
    {
        MeanSpan mean(r);
        mean.add(bytes, n, cycle);
    }
    const int32_t t = r.TriggerChannel;
    if (uint32_t(t) < uint32_t(kMaxChannels) && !s.armed[t] && (r.TriggerEnable[t] & 3) == 1)
        for (uint32_t k = 0; k < cycle.length; ++k)
            if (cycle.order[k] == t) findCandidate(r, t, bytes, n, cycle, k, before[t]);
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += bytes[i];
    s.sum += sum;
    s.count += uint32_t(n);
    // The stream channel moves on after each sample.
    r.StreamChannel = steps.next[cycle.order[(n - 1) % cycle.length]];
    recordComData(r, bytes, n);
}

// count < total: a span of sample bytes of the block, none of them 0xFF.
void storeBlockSpan(T_ssDrives_& r, const uint8_t* bytes, size_t n) {
    const ChannelSteps steps(channelCountOf(r), uint32_t(r.ChDisplayEnStatusFormMcu));
    const int32_t first = uint32_t(r.StreamChannel) < uint32_t(kMaxChannels) ? r.StreamChannel : 0;
    const ChannelCycle cycle(first, steps);
    if (cycle.closed) {
        storeOnCycle(r, bytes, n, cycle, steps);
        return;
    }
    // A stream channel off the mask's cycle (the mask or the count changed under the
    // block) takes one sample; the rest go round the cycle from its next channel.
    storeOnCycle(r, bytes, 1, cycle, steps);
    if (n > 1) storeOnCycle(r, bytes + 1, n - 1, ChannelCycle(steps.next[first], steps), steps);
}

void finishBlock(T_ssDrives_& r, uint8_t secondChecksum) {
    BlockParserState& s = g_block;
    s.state = BlockState::Hunt;
    const int32_t t = slotOf(r.TriggerChannel);
    if (!frames::blockChecksumValid(s.sum, s.firstChecksum, secondChecksum)) {
        ++s.blocksSinceValid;
        s.armed[t] = false;
        return;
    }
    if (acquiring(r) && !dtrPulseRunning() && r.ClockConnectHardware != 0 && settingsCycleFinished()) {
        const int32_t count = channelCountOf(r);
        const uint32_t mask = uint32_t(r.ChDisplayEnStatusFormMcu);
        for (int32_t c = 0; c < count; ++c) {
            if (((mask >> c) & 1) == 0) continue;
            r.PointComData[c] = s.cursor[c] - 1;
            if (r.TimeSizeAdj < 32) r.FollowPos[c] = r.PointComData[c];
        }
        if (s.blocksSinceValid >= 2) {
            s.armed[t] = false;  // another block began since the candidate's: it is stale
        } else if (s.armed[t] && (r.TriggerEnable[t] & 3) == 1 && r.TimeSizeAdj < 32 && ((mask >> t) & 1) &&
                   int64_t((r.PointComData[t] - s.candidate[t]) & kRingMask) >= r.DipNumber[0]) {
            r.TriggeredEnd[t] = (s.candidate[t] + uint32_t(r.DipNumber[0])) & kRingMask;
            s.armed[t] = false;
        }
    }
    s.blocksSinceValid = 0;
    if (r.PendingBlocks != 0 && acquiring(r)) --r.PendingBlocks;
    ++r.GoodBlocks;
}

// State Block: header, samples, then the two checksum bytes. Returns the bytes used.
size_t blockBytes(T_ssDrives_& r, const uint8_t* bytes, size_t n) {
    BlockParserState& s = g_block;
    if (s.index < kHeaderBytes) {
        headerByte(r, bytes[0]);
    } else if (s.count < s.total) {
        const size_t want = std::min<size_t>(s.total - s.count, n);
        const void* ff = std::memchr(bytes, 0xFF, want);
        const size_t span = ff != nullptr ? size_t(static_cast<const uint8_t*>(ff) - bytes) : want;
        storeBlockSpan(r, bytes, span);  // bytes[0] is no 0xFF, so span is at least 1
        return span;
    } else if (s.count == s.total) {
        s.firstChecksum = bytes[0];
        ++s.count;
    } else {
        finishBlock(r, bytes[0]);
    }
    return 1;
}

}  // namespace

void parseBlock(const uint8_t* bytes, size_t count) {
    T_ssDrives_* record = g_link.record;
    if (record == nullptr) return;
    T_ssDrives_& r = *record;
    BlockParserState& s = g_block;
    size_t i = 0;
    while (i < count) {
        const uint8_t b = bytes[i];
        if (s.state == BlockState::Status) {
            statusByte(r, b);
        } else if (b == 0xFF) {
            s.state = BlockState::Type;
            s.index = 0;
            s.frameTimer = kFrameTimeoutTicks;
        } else if (s.state == BlockState::Type) {
            typeByte(r, b);
        } else if (s.state == BlockState::Block) {
            i += blockBytes(r, bytes + i, count - i);
            continue;
        } else {
            // Hunt: nothing to do until the next frame start.
            const void* ff = std::memchr(bytes + i, 0xFF, count - i);
            i = ff != nullptr ? size_t(static_cast<const uint8_t*>(ff) - bytes) : count;
            continue;
        }
        ++i;
    }
    if (!acquiring(r)) {
        const int32_t c = slotOf(r.StreamChannel);
        r.PointComData[c] = r.FollowPos[c];
    }
}

void ageBlockParser(const T_ssDrives_& r) {
    BlockParserState& s = g_block;
    if (r.ClockConnectHardware < 490 && s.state == BlockState::Status) s.state = BlockState::Hunt;
    if (s.frameTimer != 0)
        --s.frameTimer;
    else
        s.state = BlockState::Hunt;
}

int32_t blocksSinceValid() { return g_block.blocksSinceValid; }

void resetBlockParser() { g_block = BlockParserState{}; }

}  // namespace zelk
