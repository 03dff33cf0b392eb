#pragma once
// What the three parsers share once a byte is known to be a sample: the stream channel
// step, the software trigger test, the running mean and the store of a span of samples
// into the rings. The parsers hand over whole spans (the bytes between two frames). Within
// a span the stream mask is fixed, so the samples go to a fixed cycle of channels: each
// channel's samples are copied into its ring in one pass, the means run over all channels
// side by side, and the trigger looks only at the channels it watches. Per-byte work stays
// small and constant.

#include <cstddef>
#include <cstdint>

#include "common/t_ss_drives.h"

namespace zelk {

/// Each family keeps its own previous sample per channel for the trigger test.
enum class Family : uint8_t { Stream = 0, Block = 1, Packet = 2 };

struct SampleStoreState {
    uint32_t meanAccumulator[kMaxChannels] = {};
    uint32_t lastDivisor = 0;  // MeanDivisor of the last mean update; 0 before any
    uint8_t previous[3][kChannelSlots] = {};  // by Family
};

extern SampleStoreState g_sampleStore;

/// Exact 32-bit unsigned quotient by a divisor (at least 1) that stays the same for a
/// whole span: one multiplication by a 64-bit reciprocal instead of a division.
class InvariantDivider {
public:
    explicit InvariantDivider(uint32_t divisor)
        : divisor_(divisor), reciprocal_(divisor > 1 ? ~uint64_t(0) / divisor + 1 : 0) {}
    uint32_t divide(uint32_t n) const { return divisor_ == 1 ? n : divideAbove1(n); }
    /// divide() for a divisor of at least 2.
    uint32_t divideAbove1(uint32_t n) const {
        return uint32_t((static_cast<unsigned __int128>(reciprocal_) * n) >> 64);
    }

private:
    uint32_t divisor_;
    uint64_t reciprocal_;
};

/// The trigger of one channel, read from the record once per span.
struct TriggerSpec {
    uint32_t digitalMask;  // 1 shifted by DigitalBit; 0 for a bit number past 31
    uint8_t level;
    bool digital;
    bool rising;
};

TriggerSpec triggerSpecOf(const T_ssDrives_& r, int32_t channel);

/// True when sample b after sample p fires the trigger: an edge of the tested bit of
/// (code - 1) on a digital channel, a crossing of the level on an analogue one.
inline bool triggerFires(const TriggerSpec& t, uint8_t b, uint8_t p) {
    if (t.digital) {
        const bool now = (t.digitalMask & (uint32_t(b) - 1)) != 0;
        const bool before = (t.digitalMask & (uint32_t(p) - 1)) != 0;
        return t.rising ? now && !before : !now && before;
    }
    return t.rising ? b >= t.level && p < t.level : b <= t.level && p > t.level;
}

/// The stream channel after s: up to 2 x count steps forward (0 after count - 1), to the
/// first channel whose bit is set in mask; 0 when none is. A value of s outside
/// 0..count-1 steps to 0 first, so the result always indexes a channel slot below 8.
int32_t advanceStreamChannel(int32_t s, int32_t count, uint32_t mask);

/// advanceStreamChannel as a table for one span (count and mask fixed).
struct ChannelSteps {
    ChannelSteps(int32_t count, uint32_t mask);
    /// The channel after s, for any s.
    int32_t after(int32_t s) const { return uint32_t(s) < uint32_t(kMaxChannels) ? next[s] : fromOutside; }
    uint8_t next[kMaxChannels];
    uint8_t fromOutside;
};

/// The channels a span's samples go to in turn: sample i of the span belongs to
/// order[i % length]. The steps from any channel lead into one cycle (the mask's channels,
/// or channel 0 alone); a first channel that is not on it has a cycle of its own one
/// sample long (closed is false), after which the span goes on from its next channel.
struct ChannelCycle {
    ChannelCycle(int32_t first, const ChannelSteps& steps);
    uint8_t order[kMaxChannels];
    uint32_t length;
    bool closed;
    /// How many of a span's n samples belong to order[k].
    size_t samplesOf(uint32_t k, size_t n) const { return n > k ? (n - k + length - 1) / length : 0; }
};

/// The running mean over one span: acc = acc + b; acc = acc - acc / N; mean = acc / N,
/// with N = MeanDivisor, and all eight accumulators restarted at N x 128 when N differs
/// from the divisor of the previous update. Only the last mean of a span can be seen, so
/// ChannelMean is written when the span ends. Build one only for a span that adds at least
/// one sample (the restart belongs to the first update).
///
/// A MeanDivisor of 0 would divide by zero: it pauses the means instead. No sample updates
/// them and nothing restarts until a nonzero divisor is written, so the automatic trigger
/// level keeps its last value.
class MeanSpan {
public:
    explicit MeanSpan(T_ssDrives_& r);
    ~MeanSpan();
    MeanSpan(const MeanSpan&) = delete;
    MeanSpan& operator=(const MeanSpan&) = delete;

    /// Feeds n interleaved samples, sample i to channel cycle.order[i % cycle.length].
    void add(const uint8_t* bytes, size_t n, const ChannelCycle& cycle);

private:
    T_ssDrives_& r_;
    uint32_t divisor_;
    InvariantDivider divider_;
    bool on_;
    uint32_t touched_ = 0;
    uint32_t acc_[kMaxChannels];
};

/// Copies the samples of a span that belong to cycle.order[k] into that channel's ring,
/// from positions[channel] on (wrapping), and moves positions[channel] past them.
void writeRings(T_ssDrives_& r, const uint8_t* bytes, size_t n, const ChannelCycle& cycle, uint32_t* positions);

/// Stores a span of stream- or packet-family samples that passed the family's gate: each
/// one advances the stream channel c, lands at PointComData[c], feeds the mean, ComData
/// and, while the time base is below 32 and acquisition runs, the software trigger and
/// FollowPos of c; PointComData[c] then moves one on.
void storeSamples(T_ssDrives_& r, Family family, const uint8_t* bytes, size_t count);

/// Writes the last (up to) 16 bytes of a span into the ComData ring and counts the span.
void recordComData(T_ssDrives_& r, const uint8_t* bytes, size_t count);

/// Puts the means and the trigger's previous samples back as at load.
void resetSampleStore();

}  // namespace zelk
