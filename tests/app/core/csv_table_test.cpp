// The CSV table of time and values: the header with its RFC 4180 quoting, the rows of a
// small fixture capture, the time step from the time base, frames, and the span a
// capture holds; every expected byte worked out by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/picture_fixture.h"
#include "core/files/csv_table.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

using core_testing::PictureTest;
using core_testing::setText;
using namespace norvi;

namespace {

class CsvTableTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        for (int c : {0, 1, 2}) clearRing(c);
        g_drives.ChannelCount = 3;
        g_drives.DisplayVoltageMultiple = 1;
        g_drives.LevelScaleMask = 0;
        for (int c = 0; c < 9; ++c) g_drives.ChannelShown[c] = 0;
        for (int c = 0; c < 3; ++c) g_drives.ChannelShown[c] = -1;
        g_drives.HeightExtent[0] = 100;  // mV per division, not indexed
        g_drives.HeightExtent[2] = 200;
        g_drives.DigitalChannel[1] = 1;
        g_display.digitalPort[1] = 1;  // B
        setText(g_settings.customTitle[2], "F\"ow, in");
        setText(g_settings.customUnits[2], "l/s");
        g_settings.customMultiple[2] = 1;
        g_settings.customDivisor[2] = 2;
        for (int c = 0; c < 8; ++c) g_settings.probeFactor[c] = 1;
        g_drives.TimeSizeAdj = 24;  // 1 ms per division
        g_drives.DipNumber[0] = 1600;  // 16 ms per screen: 10 us per sample
    }
    void TearDown() override {
        for (int c : {0, 1, 2}) clearRing(c);
        PictureTest::TearDown();
    }
    static void put(int c, uint32_t position, std::initializer_list<int> codes) {
        for (int code : codes) g_drives.Ring[c][position++ & kRingMask] = uint8_t(code);
    }
    static SampleSpan spanAt(uint32_t first, uint32_t count) {
        SampleSpan span;
        for (uint32_t& f : span.first) f = first;
        span.count = count;
        return span;
    }
    static std::string table(bool framed, const SampleSpan& span) {
        const auto t = std::make_unique<CsvTable>(framed);
        std::string out;
        t->appendHeader(out);
        t->appendRows(out, span);
        return out;
    }
};

TEST_F(CsvTableTest, AFixtureCaptureAsHeaderAndRowsOfTimeVoltsBitsAndCustomUnits) {
    put(0, 1000, {2, 102, 0});     // 0, 100 and -1 levels of 100 mV/div: 0, 0.2, -0.002 V
    put(1, 1000, {1, 0x56, 0});    // lanes (code - 1) AND 0x7F: 0, 85, 127
    put(2, 1000, {27, 3, 255});    // 25, 1 and 252 levels of 200 mV/div, halved: 0.05, 0.002, 0.504
    EXPECT_EQ("time (s),CH1 (V),CH2 (bits B1-B7),\"CH3 F\"\"ow, in (l/s)\"\r\n"
              "0,0,0,0.05\r\n"
              "0.00001,0.2,85,0.002\r\n"
              "0.00002,-0.002,127,0.504\r\n",
              table(false, spanAt(1000, 3)));
}

TEST_F(CsvTableTest, HiddenChannelsAndChannelsBeyondTheCountHaveNoColumn) {
    g_drives.ChannelShown[1] = 0;
    g_drives.ChannelShown[5] = -1;  // beyond the channel count
    put(0, 7, {52});
    put(2, 7, {52});
    EXPECT_EQ("time (s),CH1 (V),\"CH3 F\"\"ow, in (l/s)\"\r\n0,0.1,0.1\r\n", table(false, spanAt(7, 1)));
}

TEST_F(CsvTableTest, TitlesAndUnitsNameTheColumnsAndComeOutInUtf8) {
    setText(g_settings.customTitle[2], "");
    setText(g_settings.customUnits[0], "kg");         // a unit alone: volts named with it
    setText(g_settings.customTitle[2], "\xC4\xE3");  // GBK for U+4F60
    setText(g_settings.customUnits[2], "");
    g_drives.ChannelShown[1] = 0;
    EXPECT_EQ("time (s),CH1 (kg),CH3 \xE4\xBD\xA0\r\n", table(false, spanAt(0, 0)));
}

TEST_F(CsvTableTest, FramesCarryTheirNumberAndTheirTimeStartsAgain) {
    g_drives.ChannelShown[1] = g_drives.ChannelShown[2] = 0;
    put(0, 100, {2, 3});
    put(0, 500, {4, 5});
    const auto t = std::make_unique<CsvTable>(true);
    std::string out;
    t->appendHeader(out);
    t->startFrame(1);
    t->appendRows(out, spanAt(100, 2));
    t->startFrame(2);
    t->appendRows(out, spanAt(500, 2));
    EXPECT_EQ("frame,time (s),CH1 (V)\r\n"
              "1,0,0\r\n1,0.00001,0.002\r\n"
              "2,0,0.004\r\n2,0.00001,0.006\r\n",
              out);
}

struct TimeCase {
    int timebase;
    int32_t samplesPerScreen;
    const char* times[4];  // of rows 0 to 3, seconds
};

// A screen is 16 divisions of samplesPerScreen samples; times round to the picosecond.
constexpr TimeCase kTimes[] = {
    {0, 3, {"0", "0.000000005333", "0.000000010667", "0.000000016"}},    // 16 ns / 3
    {24, 2047, {"0", "0.000007816317", "0.000015632633", "0.00002344895"}},  // 16 ms / 2047
    {32, 1600, {"0", "0.001", "0.002", "0.003"}},                       // 1.6 s / 1600
    {37, 1, {"0", "32", "64", "96"}},                                   // 2 s per division
    {40, 1600, {"0", "0.04", "0.08", "0.12"}},  // rolling: sampled at index 38's 4 s per division
};

TEST_F(CsvTableTest, TheTimeStepComesFromTheTimeBaseAndTheSamplesPerScreen) {
    g_drives.ChannelShown[1] = g_drives.ChannelShown[2] = 0;
    for (const TimeCase& k : kTimes) {
        g_drives.TimeSizeAdj = uint8_t(k.timebase);
        g_drives.DipNumber[0] = k.samplesPerScreen;
        const std::string out = table(false, spanAt(0, 4));
        std::string expected = "time (s),CH1 (V)\r\n";
        for (const char* time : k.times) expected += std::string(time) + ",-0.002\r\n";
        EXPECT_EQ(expected, out) << "time base " << k.timebase;
    }
}

TEST_F(CsvTableTest, TimesDoNotDriftOverAMillionRows) {
    g_drives.ChannelShown[1] = g_drives.ChannelShown[2] = 0;
    const std::string out = table(false, spanAt(0, 1000001));
    const size_t last = out.rfind("\r\n", out.size() - 3) + 2;
    EXPECT_EQ("10,-0.002\r\n", out.substr(last));  // row 1 000 000 at 10 us each
}

TEST_F(CsvTableTest, ACaptureHoldsWhatEveryColumnReceivedUpToARing) {
    g_drives.PointComData[0] = 5000;
    g_drives.PointComData[1] = 5003;
    g_drives.PointComData[2] = 4990;
    const auto t = std::make_unique<CsvTable>(false);
    SampleSpan span = RecordedSpan(*t);
    EXPECT_EQ(4990u, span.count);
    EXPECT_EQ(10u, span.first[0]);
    EXPECT_EQ(13u, span.first[1]);
    EXPECT_EQ(0u, span.first[2]);
    for (int c : {0, 1, 2}) g_drives.PointComData[c] = 3 * kRingSize + 17;
    span = RecordedSpan(*t);
    EXPECT_EQ(kRingSize, span.count);
    EXPECT_EQ(2 * kRingSize + 17, span.first[0]);
}

}  // namespace
