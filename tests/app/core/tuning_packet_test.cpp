// The tuning packet of Zelk-81 class devices on the virtual clock, and the rows of the
// model-specific test modes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/device/model_setup.h"
#include "core/device/test_tables.h"
#include "core/state/display_state.h"
#include "core/state/link_calls.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "platform/clock.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

// One recorded call to SetSendSpecialDataC, so a test can check when a packet went out, with which
// priority and with which contents.
struct Sent {
    uint32_t at;  // ms after the first tick
    int32_t priority;
    std::vector<uint8_t> bytes;
};

// The packet as the device reads it: register 0 with value v, register 4 with value 0.
std::vector<uint8_t> packetWith(uint8_t v) {
    // Two groups of five bytes: 0xFF, 0x04, register, value, and a check byte that is the XOR of
    // the three bytes after 0xFF. For v = 25 the first check byte is 0x04 ^ 0x00 ^ 0x19 = 0x1D;
    // for the second group 0x04 ^ 0x04 ^ 0x00 gives 0.
    return {0xFF, 0x04, 0x00, v, uint8_t(0x04 ^ v), 0xFF, 0x04, 0x04, 0x00, 0x00};
}

// The fixture is itself the link: it installs itself with setLinkCalls, so what SendTuningPacket
// sends ends up in `sent`.
class Tuning : public CoreTest, public LinkCalls {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Times are kept relative to this tick count, so the expectations don't depend on where
        // the virtual clock stands after the base SetUp.
        start_ = platform::tickCount();
        setLinkCalls(this);
        deviceReady = 1;
        deviceName = "Zelk-81A  ";
        // With these values the adjustment is 0, so the packet carries MinDataCyc itself, 25. The
        // tests change single fields from here.
        g_drives.ChannelCount = 8;
        g_drives.ChDisplayEnStatusFormMcu = 0xFF;
        g_drives.TimeSizeAdj = 24;
        g_settings.MinDataCyc = 25;
    }

    // Main ticks every 100 ms until `until` ms after the first one.
    void tickUntil(uint32_t until) {
        // The limit is exclusive: tickUntil(7000) runs its last tick at 6900 and leaves the clock
        // at 7000, so a change made after it is seen by the tick at 7000. The unsigned difference
        // stays right even if the tick counter wraps.
        while (platform::tickCount() - start_ < until) {
            SendTuningPacket();
            core_testing::linkLoop().clock().advance(100);
        }
    }
    uint32_t elapsed() const { return platform::tickCount() - start_; }

    int32_t SetSendSpecialDataC(const uint8_t* bytes, int32_t length, int32_t priority) override {
        // The bytes are copied into the vector, because the pointer belongs to the caller and need
        // not outlive the call.
        sent.push_back({platform::tickCount() - start_, priority, {bytes, bytes + length}});
        return 1;
    }

    std::vector<Sent> sent;

private:
    uint32_t start_ = 0;
};

}  // namespace

TEST_F(Tuning, PacketsFollowOneTwoThreeSecondsApartUpToOneAMinute) {
    // The first 60 gaps add up to 1 + 2 + ... + 60 = 1830 s, and the 61st packet follows 60 s
    // later at 1890 s. The next would be due at 1950 s, so 61 packets fit.
    tickUntil(1900001);
    ASSERT_EQ(61u, sent.size());
    uint32_t expectedAt = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        // The gap before packet i is i + 1 seconds, held at 60 from i = 59 on.
        expectedAt += 1000 * uint32_t(std::min<size_t>(i + 1, 60));
        EXPECT_EQ(expectedAt, sent[i].at) << "packet " << i;
        // Priority 2 marks the first packet of a series; the repeats go out with 0.
        EXPECT_EQ(i == 0 ? 2 : 0, sent[i].priority) << "packet " << i;
        EXPECT_EQ(packetWith(25), sent[i].bytes) << "packet " << i;
    }
    EXPECT_EQ(1000u, sent[0].at);
    EXPECT_EQ(3000u, sent[1].at);
    EXPECT_EQ(6000u, sent[2].at);
    EXPECT_EQ(1890000u, sent[60].at);
}

TEST_F(Tuning, AChangedAdjustmentStartsANewSeries) {
    tickUntil(7000);  // packets at 1, 3 and 6 s
    ASSERT_EQ(3u, sent.size());

    g_drives.TimeSizeAdj = 21;  // below 22 with fewer than 3 channels: -7
    g_drives.ChDisplayEnStatusFormMcu = 0x03;
    // The packet at 7 s opens the series and the next follows 2 s later at 9 s. The third would
    // come at 12 s, beyond this limit.
    tickUntil(9500);
    ASSERT_EQ(5u, sent.size());
    EXPECT_EQ(-7, g_model.cycleAdjust);
    EXPECT_EQ(2, g_model.enabledCount);
    EXPECT_EQ(7000u, sent[3].at);  // the new interval of 1 s has already passed
    EXPECT_EQ(2, sent[3].priority);
    // The setting of 25 with the adjustment of -7.
    EXPECT_EQ(packetWith(18), sent[3].bytes);
    EXPECT_EQ(9000u, sent[4].at);
    EXPECT_EQ(0, sent[4].priority);

    g_drives.TimeSizeAdj = 29;  // 29 with all eight channels: +3
    g_drives.ChDisplayEnStatusFormMcu = 0xFF;
    tickUntil(12500);
    ASSERT_EQ(7u, sent.size());
    // The new interval counts from the last packet, at 9 s, and not from the change at 9.5 s.
    EXPECT_EQ(10000u, sent[5].at);
    EXPECT_EQ(2, sent[5].priority);
    // 25 + 3, not 18 + 3: an adjustment goes into the packet without changing the stored setting,
    // so adjustments don't pile up.
    EXPECT_EQ(packetWith(28), sent[5].bytes);
    EXPECT_EQ(12000u, sent[6].at);
}

TEST_F(Tuning, MinDataCycIsSettledOnTheFirstReadyTickAndClampedWhenSent) {
    // `stored` is the setting before the first tick, `settled` the setting right after it,
    // `sentValue` the value in the packet. The rows bracket both limits: 6 and 99 are kept while 5
    // and 100 become 25, and what is sent lies within 12 to 34.
    struct Case { int8_t stored; int8_t settled; uint8_t sentValue; };
    const Case cases[] = {
        {5, 25, 25}, {100, 25, 25}, {-3, 25, 25}, {127, 25, 25}, {6, 6, 12}, {99, 99, 34},
        {40, 40, 34}, {10, 10, 12}, {12, 12, 12}, {34, 34, 34}, {20, 20, 20},
    };
    for (const Case& c : cases) {
        // Clearing the tuning state makes the next tick count as the first again. Otherwise a
        // later row would not be settled anew and its packet would continue the old series.
        g_tuning = {};
        sent.clear();
        g_settings.MinDataCyc = c.stored;
        SendTuningPacket();
        EXPECT_EQ(c.settled, g_settings.MinDataCyc) << int(c.stored);
        // The extra millisecond lets the tick at exactly 1000 ms run, the one that sends. The
        // second packet would need 2 s more, so exactly one is recorded.
        tickUntil(elapsed() + 1001);
        ASSERT_EQ(1u, sent.size()) << int(c.stored);
        EXPECT_EQ(packetWith(c.sentValue), sent[0].bytes) << int(c.stored);
        // The clamp is written back to the setting: 99 survives settling but reads 34 once the
        // packet has gone.
        EXPECT_EQ(c.sentValue, uint8_t(g_settings.MinDataCyc)) << int(c.stored);
    }
}

TEST_F(Tuning, NothingGoesToAZelk21) {
    deviceName = "Zelk-21A  ";
    // Long enough for five packets, at 1, 3, 6, 10 and 15 s, if this class were served.
    tickUntil(20000);
    EXPECT_EQ(2, g_model.modelClass);
    EXPECT_TRUE(sent.empty());
}

TEST_F(Tuning, AnUnrecognisedModelGetsThePacketWithoutAdjustment) {
    deviceName = "Zelk-XXX  ";
    // On a Zelk-81 this timebase with a single channel would give -7; here the adjustment must
    // stay 0 and the value 25.
    g_drives.TimeSizeAdj = 21;
    g_drives.ChDisplayEnStatusFormMcu = 0x01;
    tickUntil(3500);
    EXPECT_EQ(255, g_model.modelClass);
    EXPECT_EQ(0, g_model.cycleAdjust);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(packetWith(25), sent[0].bytes);
    EXPECT_EQ(1000u, sent[0].at);
    EXPECT_EQ(3000u, sent[1].at);
}

TEST_F(Tuning, NothingIsSentBeforeTheDeviceIsReadyAndTheClassIsFixedOnce) {
    deviceReady = 0;
    tickUntil(5000);
    EXPECT_TRUE(sent.empty());
    // Class 0 means not yet determined: the name is already set, but it is not evaluated until the
    // device is ready.
    EXPECT_EQ(0, g_model.modelClass);

    deviceReady = 1;
    tickUntil(10000);
    EXPECT_EQ(4, g_model.modelClass);
    EXPECT_FALSE(sent.empty());
    deviceName = "Zelk-21A  ";  // an opened file does not change the class
    tickUntil(12000);
    EXPECT_EQ(4, g_model.modelClass);
}

TEST_F(Tuning, EnabledCountCountsTheFirstChannelCountChannels) {
    // Mask bits at or above the channel count must not count: 0xF0 with four channels gives 0, and
    // the ninth bit of 0x1FF adds nothing to the eight.
    struct Case { int32_t channels; int32_t mask; int32_t count; };
    const Case cases[] = {{4, 0xFF, 4}, {4, 0x05, 2}, {4, 0xF0, 0}, {8, 0x81, 2}, {8, 0x1FF, 8}, {0, 0xFF, 0}};
    for (const Case& c : cases) {
        g_drives.ChannelCount = c.channels;
        g_drives.ChDisplayEnStatusFormMcu = c.mask;
        // The complement differs from the mask's low byte in every bit, which forces a recount.
        // Without it the last two rows, whose low bytes are both 0xFF, could keep the old count
        // although the number of channels changed.
        g_tuning.countedMask = uint8_t(~c.mask);  // a changed mask is counted
        SendTuningPacket();
        EXPECT_EQ(c.count, g_model.enabledCount) << c.channels << " " << c.mask;
    }
}

using TestRows = CoreTest;

TEST_F(TestRows, TablesHaveTheirRowCountsAndStartThroughTheChannels) {
    // An empty firstRow or secondRow means that the row's contents are not compared for that mode.
    struct Case { int mode; int rows; int size; int channels; std::vector<uint8_t> firstRow, secondRow; };
    const Case cases[] = {
        {1, 49, 5, 5, {0, 1, 20, 100, 125}, {1, 1, 20, 100, 125}},
        {2, 31, 5, 4, {}, {}},
        {3, 87, 6, 8, {0, 1, 24, 100, 125, 4}, {}},
        {4, 49, 5, 5, {}, {}},
    };
    for (const Case& c : cases) {
        const TestTable t = TestTableOf(c.mode);
        ASSERT_EQ(c.rows, t.rowCount) << c.mode;
        ASSERT_EQ(c.size, t.rowSize) << c.mode;
        // TestModelCount gives the index of the last row, not the number of rows: 48 for the 49
        // rows of mode 1. For mode 0, which has no rows, it is 0 and not -1.
        EXPECT_EQ(c.rows - 1, TestModelCount(c.mode));
        if (!c.firstRow.empty()) {
            EXPECT_EQ(c.firstRow, std::vector<uint8_t>(t.rows, t.rows + c.size));
        }
        if (!c.secondRow.empty()) {
            EXPECT_EQ(c.secondRow, std::vector<uint8_t>(t.rows + c.size, t.rows + 2 * c.size));
        }
        for (int r = 0; r < t.rowCount; ++r) {
            // The table is one flat byte array, so row r starts at r * rowSize; row 2 of mode 3
            // starts at byte 12.
            const uint8_t* row = t.rows + r * t.rowSize;
            // The opening rows visit the channels in order, one each; later rows may name any
            // channel below the limit.
            if (r < c.channels) {
                EXPECT_EQ(r, row[kTestRowChannel]) << "mode " << c.mode << " row " << r;
            }
            EXPECT_LT(row[kTestRowChannel], c.channels) << "mode " << c.mode << " row " << r;
            EXPECT_EQ(1, row[kTestRowShown]) << "mode " << c.mode << " row " << r;
            EXPECT_LT(row[kTestRowTimebase], 38) << "mode " << c.mode << " row " << r;
            // Only the six-byte rows of mode 3 hold a factor. In a five-byte row that index would
            // already read the next row.
            if (c.mode == 3) {
                EXPECT_LT(row[kTestRowFactor], 7) << "row " << r;  // Zelk-81 has 7 factors
            }
        }
    }
    EXPECT_EQ(0, TestTableOf(0).rowCount);
    EXPECT_EQ(0, TestTableOf(5).rowCount);
    EXPECT_EQ(0, TestModelCount(0));
}

TEST_F(TestRows, ARowSetsItsChannelAndTheMeasurementLines) {
    // In modes 1, 3 and 4 the opening pass through the channels resets the lines and sets measure
    // mode 0, and later rows leave the lines and set 1. Mode 1 has five channels, so row 4 resets
    // and row 5 does not. Mode 2 never moves the lines and sets 0.
    struct Case { int mode; int row; bool linesReset; int measureMode; };
    const Case cases[] = {
        {1, 0, true, 0}, {1, 4, true, 0}, {1, 5, false, 1}, {4, 3, true, 0}, {4, 48, false, 1},
        {3, 7, true, 0}, {3, 8, false, 1}, {2, 0, false, 0}, {2, 30, false, 0},
    };
    for (const Case& c : cases) {
        g_display.testMode = c.mode;
        g_display.testModel = c.row;
        // The starting values differ from anything a row sets (450, 50, measure mode 0 or 1), so a
        // field left alone can be told from one that was written.
        g_display.hCursorY[0] = 300;
        g_display.hCursorY[1] = 200;
        g_display.measureMode = 2;
        // No table row holds a factor of 7 or more, so a 9 that is still there proves that the row
        // left the factor alone.
        g_drives.FactorIndex[0] = 9;
        ApplyTestRow();

        const TestTable t = TestTableOf(c.mode);
        const uint8_t* r = t.rows + c.row * t.rowSize;
        const int ch = r[kTestRowChannel];
        EXPECT_EQ(c.linesReset ? 450 : 300, g_display.hCursorY[0]) << c.mode << "/" << c.row;
        EXPECT_EQ(c.linesReset ? 50 : 200, g_display.hCursorY[1]) << c.mode << "/" << c.row;
        EXPECT_EQ(c.measureMode, g_display.measureMode) << c.mode << "/" << c.row;
        EXPECT_EQ(ch, g_drives.CurrentChannel);
        EXPECT_EQ(r[kTestRowShown], g_drives.ChannelShown[ch]);
        EXPECT_EQ(r[kTestRowTimebase], g_drives.TimeSizeAdj);
        EXPECT_EQ(r[kTestRowTimebase], g_drives.TimeSizeOnLock);
        EXPECT_EQ(r[kTestRowVolts], g_drives.HeightExtent[ch]);
        EXPECT_EQ(r[kTestRowOffset], g_drives.ChannelOffset[ch]);
        if (ch == 0) {
            EXPECT_EQ(c.mode == 3 ? r[kTestRowFactor] : 9, g_drives.FactorIndex[0]) << c.mode;
        }
    }
}

TEST_F(TestRows, TheFirstRowOfMode3SetsItsFactor) {
    g_display.testMode = 3;
    g_display.testModel = 0;
    // A channel other than the row's own, so the switch to channel 0 shows.
    g_drives.CurrentChannel = 5;
    ApplyTestRow();
    EXPECT_EQ(0, g_drives.CurrentChannel);
    EXPECT_EQ(1, g_drives.ChannelShown[0]);
    EXPECT_EQ(24, g_drives.TimeSizeAdj);
    EXPECT_EQ(100, g_drives.HeightExtent[0]);
    EXPECT_EQ(125, g_drives.ChannelOffset[0]);
    EXPECT_EQ(4, g_drives.FactorIndex[0]);
}

TEST_F(TestRows, NoModeChangesNothingAndARowPastTheTableIsTheLast) {
    g_display.testMode = 0;
    g_drives.TimeSizeAdj = 33;
    ApplyTestRow();
    EXPECT_EQ(33, g_drives.TimeSizeAdj);

    g_display.testMode = 2;
    // Mode 2 has 31 rows, so 500 must end at index 30.
    g_display.testModel = 500;
    ApplyTestRow();
    const TestTable t = TestTableOf(2);
    EXPECT_EQ(t.rows[30 * t.rowSize + kTestRowTimebase], g_drives.TimeSizeAdj);
}
