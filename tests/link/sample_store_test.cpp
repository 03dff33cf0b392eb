// The pieces every parser shares: the trigger test, the stream channel step, the exact
// quotient used by the running mean, and the mean itself with its restart.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "record_fixture.h"
#include "sample_store.h"

using namespace zelk;
using testing_support::Bytes;
using testing_support::RecordTest;

TEST(TriggerTest, FiresOnTheEdgesOfTheLevelOrTheBit) {
    struct Case {
        const char* name;
        bool digital;
        uint8_t bit;
        bool rising;
        uint8_t level, previous, sample;
        bool fires;
    };
    const Case cases[] = {
        {"analogue rising crosses", false, 0, true, 100, 99, 100, true},
        {"analogue rising from the level", false, 0, true, 100, 100, 101, false},
        {"analogue rising stays below", false, 0, true, 100, 98, 99, false},
        {"analogue rising from 0 to 0xFE", false, 0, true, 0xFE, 0, 0xFE, true},
        {"analogue falling crosses", false, 0, false, 100, 101, 100, true},
        {"analogue falling from the level", false, 0, false, 100, 100, 99, false},
        {"analogue falling stays above", false, 0, false, 100, 102, 101, false},
        {"analogue falling to 0", false, 0, false, 0, 1, 0, true},
        // Digital: the bit of (code - 1); code 0 reads as all bits set.
        {"digital rising", true, 2, true, 0, 4, 5, true},      // 3 -> 4: bit 2 comes on
        {"digital rising, bit stays on", true, 2, true, 0, 5, 6, false},
        {"digital rising from code 0 is no edge", true, 2, true, 0, 0, 5, false},
        {"digital rising into code 0", true, 2, true, 0, 1, 0, true},  // 0 -> all ones
        {"digital falling", true, 2, false, 0, 5, 4, true},    // 4 -> 3: bit 2 goes off
        {"digital falling, bit stays off", true, 2, false, 0, 2, 3, false},
        {"digital falling ignores the level", true, 0, false, 200, 2, 1, true},
        {"digital bit 31 only in code 0", true, 31, true, 0, 0x10, 0, true},
        {"digital bit past 31 never fires", true, 40, true, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriggerSpec trigger{};
        trigger.digital = c.digital;
        trigger.digitalMask = c.bit < 32 ? 1u << c.bit : 0;
        trigger.level = c.level;
        trigger.rising = c.rising;
        EXPECT_EQ(c.fires, triggerFires(trigger, c.sample, c.previous));
    }
}

TEST_F(RecordTest, TriggerSpecComesFromTheChannelsFields) {
    record.DigitalChannel[3] = 1;
    record.DigitalBit[3] = 5;
    record.TriggerLevel[3] = 77;
    record.TriggerEdge[3] = 0xFE;
    const TriggerSpec t = triggerSpecOf(record, 3);
    EXPECT_TRUE(t.digital);
    EXPECT_EQ(32u, t.digitalMask);
    EXPECT_EQ(77, t.level);
    EXPECT_FALSE(t.rising);
    record.DigitalBit[3] = 200;  // a restored file may hold any bit number
    EXPECT_EQ(0u, triggerSpecOf(record, 3).digitalMask);
}

TEST(StreamChannelStep, FindsTheNextChannelOfTheMask) {
    struct Case { int32_t from, count; uint32_t mask; int32_t expected; };
    const Case cases[] = {
        {0, 8, 0xFF, 1}, {7, 8, 0xFF, 0}, {0, 4, 0b0101, 2}, {2, 4, 0b0101, 0},
        {3, 4, 0b1000, 3},   // the only channel comes round again
        {1, 8, 0x00, 0},     // empty mask: everything to channel 0
        {0, 4, 0xF0, 0},     // bits at or above the count are not channels
        {0, 0, 0xFF, 0},     // no channels in use
        {9, 8, 0x02, 1},     // out of range (a restored file): steps to 0 first
        {-3, 8, 0x04, 2},
        {1000000, 8, 0x80, 7},
        {INT32_MAX, 8, 0x01, 0},
        {INT32_MIN, 8, 0x01, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, advanceStreamChannel(c.from, c.count, c.mask)) << c.from << " " << c.count << " " << c.mask;
}

TEST(InvariantDividerTest, QuotientsEqualDivision) {
    const uint32_t divisors[] = {1, 2, 3, 7, 100, 128, 4000, 60000, 65537, 0x7FFFFFFF, 0x80000001, 0xFFFFFFFF};
    std::mt19937 random(0);
    for (uint32_t d : divisors) {
        const InvariantDivider divider(d);
        const uint32_t edges[] = {0, 1, d - 1, d, d + 1, 2 * d, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
        for (uint32_t n : edges) ASSERT_EQ(n / d, divider.divide(n)) << n << " / " << d;
        for (int i = 0; i < 20000; ++i) {
            const uint32_t n = uint32_t(random());
            ASSERT_EQ(n / d, divider.divide(n)) << n << " / " << d;
        }
    }
}

namespace {
// One stream-family sample for channel c (the mask holds every channel, so the stream
// channel steps onto c when it was on c - 1).
void storeOne(T_ssDrives_& r, int32_t c, uint8_t b) {
    r.StreamChannel = c - 1;
    storeSamples(r, Family::Stream, &b, 1);
}
}  // namespace

TEST_F(RecordTest, RunningMeanFollowsTheSamplesFromMidScale) {
    record.ChDisplayEnStatusFormMcu = 0xFF;
    record.MeanDivisor = 4;
    // acc starts at 4 x 128 = 512; each sample: acc += b; acc -= acc / 4; mean = acc / 4.
    struct Step { int32_t channel; uint8_t sample; uint8_t mean; };
    const Step steps[] = {
        {1, 200, 133},  // 712 - 178 = 534, 534 / 4 = 133
        {1, 200, 137},  // 734 - 183 = 551, 551 / 4 = 137
        {2, 0, 96},     // 512 - 128 = 384
        {1, 0, 103},    // 551 - 137 = 414, 414 / 4 = 103
    };
    for (const Step& s : steps) {
        storeOne(record, s.channel, s.sample);
        EXPECT_EQ(s.mean, record.ChannelMean[s.channel]);
    }
    EXPECT_EQ(0, record.ChannelMean[0]);  // untouched channels keep their mean
}

TEST_F(RecordTest, MeanDivisorChangeRestartsEveryMeanAt128) {
    record.ChDisplayEnStatusFormMcu = 0xFF;
    record.MeanDivisor = 4;
    for (int i = 0; i < 50; ++i) {
        storeOne(record, 1, 250);
        storeOne(record, 2, 10);
    }
    // A steady input b holds acc where (acc + b) / 4 = b: rising from 512 towards 3 x 250
    // it stops at 750 (mean 187), falling towards 3 x 10 it stops at 33 (mean 8).
    ASSERT_EQ(187, record.ChannelMean[1]);
    ASSERT_EQ(8, record.ChannelMean[2]);

    record.MeanDivisor = 5;  // every accumulator restarts at 5 x 128 = 640
    storeOne(record, 2, 128);  // 768 - 153 = 615, 615 / 5 = 123
    EXPECT_EQ(123, record.ChannelMean[2]);
    storeOne(record, 1, 128);
    EXPECT_EQ(123, record.ChannelMean[1]);
    storeOne(record, 2, 128);  // no second restart: 743 - 148 = 595, 595 / 5 = 119
    EXPECT_EQ(119, record.ChannelMean[2]);
}

TEST_F(RecordTest, MeanDivisorZeroPausesTheMeans) {
    record.ChDisplayEnStatusFormMcu = 0xFF;
    record.MeanDivisor = 4;
    storeOne(record, 1, 200);
    ASSERT_EQ(133, record.ChannelMean[1]);

    record.MeanDivisor = 0;
    for (int i = 0; i < 10; ++i) storeOne(record, 1, 0);
    EXPECT_EQ(133, record.ChannelMean[1]);
    EXPECT_EQ(11u, record.PointComData[1]);  // the samples themselves are stored

    record.MeanDivisor = 4;  // the same divisor again: the mean goes on from where it was
    storeOne(record, 1, 200);
    EXPECT_EQ(137, record.ChannelMean[1]);
}

TEST_F(RecordTest, ComDataKeepsTheLast16Samples) {
    record.ChDisplayEnStatusFormMcu = 0x01;
    Bytes samples;
    for (int i = 0; i < 21; ++i) samples.push_back(uint8_t(i + 1));
    storeSamples(record, Family::Stream, samples.data(), 3);
    storeSamples(record, Family::Stream, samples.data() + 3, 18);
    EXPECT_EQ(21u, record.ComDataCount);
    // Sample k (1-based) sits at ComData[(k - 1) AND 15]: 17..21 overwrote 1..5.
    const uint8_t expected[16] = {17, 18, 19, 20, 21, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(0, std::memcmp(expected, record.ComData, 16));
}
