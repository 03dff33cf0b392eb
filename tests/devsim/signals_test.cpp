// Signal samples at chosen phases: time base 32 with 1600 samples per screen acquires
// 1000 samples per second, so 250 Hz has a period of exactly four samples.

#include "devsim/signals.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using devsim::SignalKind;
using devsim::SignalSpec;

const devsim::SampleRate kRate = devsim::sampleRateFor(32, 1600);
// 100 mV peak at 100 mV/div and 50 levels/div: 50 levels around the zero line at 125.
const devsim::ChannelScale kScale{100, 125, 50};

uint8_t code(SignalKind kind, uint64_t n, const devsim::ChannelScale& scale = kScale) {
    return devsim::sampleCode(SignalSpec{kind, 250000, 100}, kRate, scale, n, 0, 0);
}

TEST(Signals, WaveformsAtQuarterPeriods) {
    struct Case {
        SignalKind kind;
        uint8_t codes[4];  // samples 0-3
    };
    const Case cases[] = {
        {SignalKind::Sine, {125, 175, 125, 75}},
        {SignalKind::Square, {175, 175, 75, 75}},
        {SignalKind::Triangle, {75, 125, 175, 125}},
    };
    for (const Case& c : cases)
        for (uint64_t n = 0; n < 4; ++n) {
            EXPECT_EQ(code(c.kind, n), c.codes[n]) << devsim::signalKindName(c.kind) << " sample " << n;
            // The phase is exact far out too: 10^15 is a whole number of periods.
            EXPECT_EQ(code(c.kind, 1000000000000000ULL + n), c.codes[n]) << devsim::signalKindName(c.kind);
        }
}

TEST(Signals, ScaleAndZeroLineShapeTheSignal) {
    EXPECT_EQ(code(SignalKind::Sine, 1, {200, 125, 50}), 150);  // twice the volts/div: half the swing
    EXPECT_EQ(code(SignalKind::Sine, 1, {100, 125, 25}), 150);  // alternate level scale
    EXPECT_EQ(code(SignalKind::Sine, 1, {100, 60, 50}), 110);   // zero line moved
    // Clipped to the sample range, and never 0xFF, which would start a frame.
    EXPECT_EQ(code(SignalKind::Sine, 1, {10, 125, 50}), 0xFE);
    EXPECT_EQ(code(SignalKind::Sine, 3, {10, 125, 50}), 0x00);
}

TEST(Signals, CountStepsAtTwiceTheFrequencyAndWrapsAt128) {
    // 500 steps per second at 1000 samples per second: one step every two samples.
    EXPECT_EQ(code(SignalKind::Count, 0), 1);
    EXPECT_EQ(code(SignalKind::Count, 1), 1);
    EXPECT_EQ(code(SignalKind::Count, 2), 2);
    EXPECT_EQ(code(SignalKind::Count, 254), 128);
    EXPECT_EQ(code(SignalKind::Count, 256), 1);
}

TEST(Signals, NoiseIsReproducibleFromItsSeed) {
    const SignalSpec noise{SignalKind::Noise, 0, 100};
    std::set<uint8_t> values;
    int differ = 0;
    for (uint64_t n = 0; n < 1000; ++n) {
        const uint8_t a = devsim::sampleCode(noise, kRate, kScale, n, 3, 7);
        EXPECT_EQ(a, devsim::sampleCode(noise, kRate, kScale, n, 3, 7));
        EXPECT_GE(a, 75);
        EXPECT_LE(a, 175);
        values.insert(a);
        differ += a != devsim::sampleCode(noise, kRate, kScale, n, 3, 8);
    }
    EXPECT_GT(values.size(), 50u);  // spread over the range, not stuck
    EXPECT_GT(differ, 900);         // another seed, another sequence
}

TEST(Signals, KindNames) {
    for (SignalKind k : {SignalKind::Sine, SignalKind::Square, SignalKind::Triangle, SignalKind::Noise, SignalKind::Count})
        EXPECT_EQ(devsim::signalKindFromName(devsim::signalKindName(k)), k);
    EXPECT_FALSE(devsim::signalKindFromName("saw"));
}

}  // namespace
