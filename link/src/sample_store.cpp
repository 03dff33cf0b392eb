#include "sample_store.h"

#include <algorithm>

#include "channel_index.h"
#include "frames.h"

namespace zelk {

SampleStoreState g_sampleStore;

TriggerSpec triggerSpecOf(const T_ssDrives_& r, int32_t c) {
    TriggerSpec t{};
    t.digital = r.DigitalChannel[c] != 0;
    t.digitalMask = r.DigitalBit[c] < 32 ? 1u << r.DigitalBit[c] : 0;
    t.level = r.TriggerLevel[c];
    t.rising = (r.TriggerEdge[c] & 1) != 0;
    return t;
}

int32_t advanceStreamChannel(int32_t s, int32_t count, uint32_t mask) {
    for (int32_t step = 0; step < 2 * count; ++step) {
        s = (s < 0 || s >= count - 1) ? 0 : s + 1;
        if ((mask >> s) & 1) return s;
    }
    return 0;
}

ChannelSteps::ChannelSteps(int32_t count, uint32_t mask) {
    for (int32_t c = 0; c < kMaxChannels; ++c) next[c] = uint8_t(advanceStreamChannel(c, count, mask));
    fromOutside = uint8_t(advanceStreamChannel(-1, count, mask));
}

MeanSpan::MeanSpan(T_ssDrives_& r) : r_(r), divider_(r.MeanDivisor != 0 ? r.MeanDivisor : 1), on_(r.MeanDivisor != 0) {
    SampleStoreState& s = g_sampleStore;
    if (on_ && r.MeanDivisor != s.lastDivisor) {
        std::fill(std::begin(s.meanAccumulator), std::end(s.meanAccumulator), r.MeanDivisor * 128u);
        s.lastDivisor = r.MeanDivisor;
    }
    std::copy(std::begin(s.meanAccumulator), std::end(s.meanAccumulator), acc_);
}

MeanSpan::~MeanSpan() {
    if (touched_ == 0) return;
    std::copy(std::begin(acc_), std::end(acc_), g_sampleStore.meanAccumulator);
    for (int32_t c = 0; c < kMaxChannels; ++c)
        if (touched_ & (1u << c)) r_.ChannelMean[c] = uint8_t(divider_.divide(acc_[c]));
}

void recordComData(T_ssDrives_& r, const uint8_t* bytes, size_t count) {
    const size_t first = count > 16 ? count - 16 : 0;
    const uint32_t start = r.ComDataCount;
    for (size_t i = first; i < count; ++i) r.ComData[(start + uint32_t(i)) & 15] = bytes[i];
    r.ComDataCount = start + uint32_t(count);
}

namespace {
constexpr uint8_t kFollow = 1;       // FollowPos follows the channel
constexpr uint8_t kTriggerTest = 2;  // the software trigger still looks at the channel
}  // namespace

void storeSamples(T_ssDrives_& r, Family family, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    const uint32_t mask = uint32_t(r.ChDisplayEnStatusFormMcu);
    const ChannelSteps steps(channelCountOf(r), mask);
    const bool follow = r.TimeSizeAdj < 32 && acquiring(r);
    const uint32_t pre = uint32_t(frames::preTriggerLength(r));
    uint8_t* previous = g_sampleStore.previous[size_t(family)];

    // Local copies: the ring stores are byte stores, which could alias any record field.
    uint32_t pos[kMaxChannels];
    uint8_t watch[kMaxChannels];
    TriggerSpec trigger[kMaxChannels];
    for (int32_t c = 0; c < kMaxChannels; ++c) {
        pos[c] = r.PointComData[c];
        watch[c] = 0;
        if (follow && ((mask >> c) & 1)) {
            watch[c] = kFollow;
            if (r.TriggerFound[c] == 0 && (r.TriggerEnable[c] & 3) != 0) watch[c] |= kTriggerTest;
        }
        trigger[c] = triggerSpecOf(r, c);
    }

    MeanSpan mean(r);
    int32_t c = steps.after(r.StreamChannel);
    for (size_t i = 0;;) {
        const uint8_t b = bytes[i];
        r.Ring[c][pos[c] & kRingMask] = b;
        mean.add(c, b);
        if (watch[c] != 0) {
            if (watch[c] & kTriggerTest) {
                if (triggerFires(trigger[c], b, previous[c])) {
                    r.TriggerPos[c] = pos[c] - pre;
                    r.TriggerFound[c] = 1;
                    watch[c] &= uint8_t(~kTriggerTest);
                }
                previous[c] = b;
            }
            r.FollowPos[c] = pos[c];
        }
        ++pos[c];
        if (++i == count) break;
        c = steps.next[c];
    }
    r.StreamChannel = c;
    for (int32_t k = 0; k < kMaxChannels; ++k) r.PointComData[k] = pos[k];
    recordComData(r, bytes, count);
}

void resetSampleStore() { g_sampleStore = SampleStoreState{}; }

}  // namespace zelk
