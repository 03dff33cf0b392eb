/*
 * Sorts a span of interleaved sample bytes into per-channel rings, means and triggers.
 * storeSamples first works out the cycle of channels the bytes belong to; the ring copy, the means
 * and the trigger test then walk that one cycle. g_sampleStore carries the mean accumulators and
 * the triggers' previous samples from one span to the next, while positions and the stream channel
 * live in the record.
 */
#include "sample_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "channel_index.h"
#include "frames.h"

namespace zelk {

SampleStoreState g_sampleStore;

TriggerSpec triggerSpecOf(const T_ssDrives_& r, int32_t c) {
    TriggerSpec t{};
    t.digital = r.DigitalChannel[c] != 0;
    // Shifting a 32-bit value by 32 or more is undefined, so such a bit number gives mask 0, with
    // which a digital trigger cannot fire on either edge.
    t.digitalMask = r.DigitalBit[c] < 32 ? 1u << r.DigitalBit[c] : 0;
    t.level = r.TriggerLevel[c];
    t.rising = (r.TriggerEdge[c] & 1) != 0;
    return t;
}

// With count 4 and mask 0b1010, s = 1 passes over 2 and gives 3; s = 3 wraps to 0 and gives 1.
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

ChannelCycle::ChannelCycle(int32_t first, const ChannelSteps& steps) : order{}, length(1), closed(false) {
    order[0] = uint8_t(first);
    uint8_t c = steps.next[first];
    while (c != first && length < uint32_t(kMaxChannels)) {
        order[length++] = c;
        c = steps.next[c];
    }
    closed = c == first;
    // The walk never came back to first, so what it collected is no cycle. With count 4 and mask
    // 0b0110, first = 0 leads to 1, 2, 1, 2 and so on; only channel 0 is kept.
    if (!closed) length = 1;
}

MeanSpan::MeanSpan(T_ssDrives_& r)
    : r_(r), divisor_(r.MeanDivisor), divider_(r.MeanDivisor != 0 ? r.MeanDivisor : 1), on_(r.MeanDivisor != 0) {
    SampleStoreState& s = g_sampleStore;
    if (on_ && divisor_ != s.lastDivisor) {
        // An accumulator holds about N times the mean, so one built with N = 4 would read double
        // after a change to 2. Restarting at N x 128 makes each mean begin at 128.
        std::fill(std::begin(s.meanAccumulator), std::end(s.meanAccumulator), divisor_ * 128u);
        s.lastDivisor = divisor_;
    }
    std::copy(std::begin(s.meanAccumulator), std::end(s.meanAccumulator), acc_);
}

MeanSpan::~MeanSpan() {
    if (touched_ == 0) return;
    std::copy(std::begin(acc_), std::end(acc_), g_sampleStore.meanAccumulator);
    for (int32_t c = 0; c < kMaxChannels; ++c)
        if (touched_ & (1u << c)) r_.ChannelMean[c] = uint8_t(divider_.divide(acc_[c]));
}

namespace {

// Whole rounds of a cycle M channels long; M fixed so that the M accumulators stay in
// registers and their chains run side by side. The divisor is at least 2.
template <size_t... K>
size_t meanRoundsOf(uint32_t* acc, const uint8_t* bytes, size_t n, const InvariantDivider& divider,
                    std::index_sequence<K...>) {
    constexpr size_t kM = sizeof...(K);
    uint32_t a[kM] = {acc[K]...};
    auto step = [&divider](uint32_t& x, uint8_t b) {
        // With a divisor of 4 and an accumulator of 512, a sample of 200 gives 712 - 178 = 534,
        // and the mean moves from 128 to 133.
        x += b;
        x -= divider.divideAbove1(x);
    };
    size_t i = 0;
    for (; i + kM <= n; i += kM) (step(a[K], bytes[i + K]), ...);  // one round, unrolled
    ((acc[K] = a[K]), ...);
    return i;
}

template <uint32_t M>
size_t meanRounds(uint32_t* acc, const uint8_t* bytes, size_t n, const InvariantDivider& divider) {
    return meanRoundsOf(acc, bytes, n, divider, std::make_index_sequence<M>());
}

using MeanRounds = size_t (*)(uint32_t*, const uint8_t*, size_t, const InvariantDivider&);
// Entry m - 1 serves a cycle of m channels, turning the run-time length into the compile-time one
// the template needs.
constexpr MeanRounds kMeanRounds[kMaxChannels] = {meanRounds<1>, meanRounds<2>, meanRounds<3>, meanRounds<4>,
                                                  meanRounds<5>, meanRounds<6>, meanRounds<7>, meanRounds<8>};

}  // namespace

void MeanSpan::add(const uint8_t* bytes, size_t n, const ChannelCycle& cycle) {
    if (!on_ || n == 0) return;
    const uint32_t m = cycle.length;
    uint32_t a[kMaxChannels];  // by place in the cycle
    for (uint32_t k = 0; k < m; ++k) a[k] = acc_[cycle.order[k]];
    if (divisor_ == 1) {
        // acc + b - (acc + b) / 1 is 0 whatever came before.
        std::fill(a, a + m, 0u);
    } else {
        size_t i = kMeanRounds[m - 1](a, bytes, n, divider_);
        // The rounds consumed a multiple of m bytes, so the leftover ones begin again at place 0
        // of the cycle.
        for (uint32_t k = 0; i < n; ++k, ++i) {
            const uint32_t x = a[k] + bytes[i];
            a[k] = x - divider_.divideAbove1(x);
        }
    }
    // In a span shorter than the cycle, the later channels got no sample; their accumulators and
    // means must stay as they were.
    for (uint32_t k = 0; k < m && k < n; ++k) {
        acc_[cycle.order[k]] = a[k];
        touched_ |= 1u << cycle.order[k];
    }
}

namespace {

// dst[j] = src[j x stride] for j below count, into a ring from position pos on.
void copyIntoRing(uint8_t* ring, uint32_t pos, const uint8_t* src, size_t count, size_t stride) {
    while (count != 0) {
        const uint32_t at = pos & kRingMask;
        // Each pass stops at the ring's end and the next goes on from slot 0.
        const size_t run = std::min<size_t>(count, kRingSize - at);
        uint8_t* dst = ring + at;
        if (stride == 1)
            std::memcpy(dst, src, run);
        else if (stride == kMaxChannels)
            for (size_t j = 0; j < run; ++j) dst[j] = src[j * kMaxChannels];  // the common case, unrolled
        else
            for (size_t j = 0; j < run; ++j) dst[j] = src[j * stride];
        src += run * stride;
        pos += uint32_t(run);
        count -= run;
    }
}

}  // namespace

void writeRings(T_ssDrives_& r, const uint8_t* bytes, size_t n, const ChannelCycle& cycle, uint32_t* positions) {
    for (uint32_t k = 0; k < cycle.length; ++k) {
        const uint8_t c = cycle.order[k];
        const size_t count = cycle.samplesOf(k, n);
        // Ten bytes on a cycle of 3 split into 4, 3 and 3 samples, read from offsets 0, 1 and 2 in
        // steps of 3.
        copyIntoRing(r.Ring[c], positions[c], bytes + k, count, cycle.length);
        positions[c] += uint32_t(count);
    }
}

void recordComData(T_ssDrives_& r, const uint8_t* bytes, size_t count) {
    // Skipped bytes still count towards the slot: with ComDataCount at 5 and 20 bytes, bytes 4 to
    // 19 fill slots 9 to 15 and then 0 to 8, and the count becomes 25.
    const size_t first = count > 16 ? count - 16 : 0;
    const uint32_t start = r.ComDataCount;
    for (size_t i = first; i < count; ++i) r.ComData[(start + uint32_t(i)) & 15] = bytes[i];
    r.ComDataCount = start + uint32_t(count);
}

namespace {

// The software trigger on one channel's samples of a span (every stride-th byte): fires
// at most once, on the first edge; the previous sample follows every sample looked at.
void softwareTrigger(T_ssDrives_& r, int32_t c, const uint8_t* samples, size_t count, size_t stride,
                     uint32_t firstPos, uint32_t pre, uint8_t& previous) {
    const TriggerSpec t = triggerSpecOf(r, c);
    uint8_t p = previous;
    for (size_t j = 0; j < count; ++j) {
        const uint8_t b = samples[j * stride];
        const bool fires = triggerFires(t, b, p);
        p = b;
        if (fires) {
            // The position lies pre samples ahead of the edge: firstPos 1000, j 5 and pre 200 give
            // 805.
            r.TriggerPos[c] = firstPos + uint32_t(j) - pre;
            r.TriggerFound[c] = 1;
            break;
        }
    }
    previous = p;
}

}  // namespace

void storeSamples(T_ssDrives_& r, Family family, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    const uint32_t mask = uint32_t(r.ChDisplayEnStatusFormMcu);
    const ChannelSteps steps(channelCountOf(r), mask);
    // The stream channel advances before each sample, so the first goes to the channel
    // after it, which is always on the cycle.
    const ChannelCycle cycle(steps.after(r.StreamChannel), steps);
    const bool follow = r.TimeSizeAdj < 32 && acquiring(r);
    const uint32_t pre = uint32_t(frames::preTriggerLength(r));
    uint8_t* previous = g_sampleStore.previous[size_t(family)];

    uint32_t before[kMaxChannels], pos[kMaxChannels];
    for (int32_t c = 0; c < kMaxChannels; ++c) before[c] = pos[c] = r.PointComData[c];
    writeRings(r, bytes, count, cycle, pos);
    {
        // The enclosing block ends this object's life before the trigger loop; its destructor is
        // what writes the accumulators and ChannelMean back.
        MeanSpan mean(r);
        mean.add(bytes, count, cycle);
    }
    for (uint32_t k = 0; k < cycle.length && k < count; ++k) {
        const uint8_t c = cycle.order[k];
        // With no channel enabled the cycle is channel 0 alone: its samples are stored, but its
        // clear mask bit leaves trigger and FollowPos alone.
        if (!follow || ((mask >> c) & 1) == 0) continue;
        if (r.TriggerFound[c] == 0 && (r.TriggerEnable[c] & 3) != 0)
            softwareTrigger(r, c, bytes + k, cycle.samplesOf(k, count), cycle.length, before[c], pre, previous[c]);
        r.FollowPos[c] = pos[c] - 1;
    }
    for (int32_t c = 0; c < kMaxChannels; ++c) r.PointComData[c] = pos[c];
    // This is the channel of the span's last byte, so the next span starts one step after it: 10
    // bytes on a cycle of 3 end on order[0].
    r.StreamChannel = cycle.order[(count - 1) % cycle.length];
    recordComData(r, bytes, count);
}

void resetSampleStore() { g_sampleStore = SampleStoreState{}; }

}  // namespace zelk
