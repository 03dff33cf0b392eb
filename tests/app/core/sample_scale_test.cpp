// The one scaling of sample codes and picture heights: the volts read-out's volts per
// division over 50 pixels with the volts multiple and the probe factor, its custom
// conversion, a digital channel's lane bits, against values worked out by hand; and the
// read-out and the table of values agreeing on the same sample.

#include <gtest/gtest.h>

#include <limits>

#include "app/core/picture_fixture.h"
#include "core/display/format_fixed.h"
#include "core/display/picture_readouts.h"
#include "core/display/sample_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_globals.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

using core_testing::PictureTest;
using core_testing::setText;
using namespace norvi;

namespace {

// Checks how a channel's sample code becomes a number: microvolts for an analogue channel, a
// converted value for a custom one, lane bits for a digital one. SetUp gives channel 0 a plain
// scale of 100 mV per division with all multipliers at 1, and each test then changes the globals
// it is about. The functions called get only a channel and a code or height, so the scale comes
// from that shared state and must be set before the call. The last test compares the volts
// read-out with SampleValue.
class SampleScaleTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        g_drives.ChannelCount = 4;
        g_drives.DisplayVoltageMultiple = 1;
        g_drives.LevelScaleMask = 0;
        g_drives.HeightExtent[0] = 100;  // 100 mV per division, not indexed
        g_drives.ChannelOffset[0] = 125;
        for (int c = 0; c < 8; ++c) g_settings.probeFactor[c] = 1;
    }
};

struct AnalogueCase {
    const char* what;
    int voltsIndexed;
    // Millivolts per division when voltsIndexed is 0, otherwise an index into the volts table,
    // where 0 is 10 mV and 2 is 40 mV.
    int32_t heightExtent;
    int32_t voltsMultiple;
    int32_t probe;
    bool twoPixelsPerLevel;
    // Matters only with two pixels per level: offset 50 and code 102 give 2 x (100 - 50) = 100
    // pixels, or 200000 uV.
    int32_t offset;
    // The level is the code less 2, held between -1 and 252: code 0 gives -1 like code 1, and 255
    // gives 252 like 254.
    int code;
    int64_t microvolts;  // worked out by hand
};

// One pixel is a fiftieth of a division: a level of 100 mV/div is 2 mV = 2000 uV.
constexpr AnalogueCase kAnalogue[] = {
    {"code 102 is 100 levels: 100 x 100 mV / 50", 0, 100, 1, 1, false, 125, 102, 200000},
    {"code 2 lies on the zero line", 0, 100, 1, 1, false, 125, 2, 0},
    {"codes 0 and 1 lie one level below it", 0, 100, 1, 1, false, 125, 0, -2000},
    {"code 1 as code 0", 0, 100, 1, 1, false, 125, 1, -2000},
    {"codes 254 and 255 are level 252", 0, 100, 1, 1, false, 125, 255, 504000},
    {"the offset does not move a 1-pixel-per-level sample", 0, 100, 1, 1, false, 60, 102, 200000},
    {"indexed: HeightExtent 2 is 40 mV/div, 25 levels", 1, 2, 1, 1, false, 125, 27, 20000},
    {"indexed: one level of 10 mV/div is 200 uV", 1, 0, 1, 1, false, 125, 3, 200},
    {"probe factor 10: 50 levels of 100 mV/div", 0, 100, 1, 10, false, 125, 52, 1000000},
    {"volts multiple 10 and probe 3", 0, 100, 10, 3, false, 125, 27, 1500000},
    {"2 pixels per level: twice the level above the offset", 0, 100, 1, 1, true, 50, 102, 200000},
    {"2 pixels per level below the offset", 0, 100, 1, 1, true, 50, 42, -40000},
};

TEST_F(SampleScaleTest, AnalogueSamplesAsTheReadoutScalesThem) {
    for (const AnalogueCase& k : kAnalogue) {
        g_display.voltsIndexed = k.voltsIndexed;
        g_drives.HeightExtent[0] = k.heightExtent;
        g_drives.DisplayVoltageMultiple = k.voltsMultiple;
        g_settings.probeFactor[0] = k.probe;
        // Bit 0 of the mask belongs to channel 0.
        g_drives.LevelScaleMask = k.twoPixelsPerLevel ? 1 : 0;
        g_drives.ChannelOffset[0] = k.offset;
        // The multipliers simply stack: code 27 is 25 levels of 2 mV, and a volts multiple of 10
        // with a probe factor of 3 makes 1500 mV, or 1500000 uV.
        EXPECT_EQ(k.microvolts, SampleValue(0, k.code)) << k.what;
        // The value counts microvolts, so six decimals turn it into volts whatever the scale is.
        EXPECT_EQ(6, SampleValueDecimals(0)) << k.what;
    }
}

// The arguments are channel, height in pixels and extra decimals. Millivolts per division times
// pixels times ten to the decimals is divided by 50 in whole numbers, and only then multiplied: 40
// x 30 / 50 = 24.
TEST_F(SampleScaleTest, TheReadoutsOwnPrecisionTruncatesBeforeTheMultipliersAsItAlwaysHas) {
    g_display.voltsIndexed = 1;
    g_drives.HeightExtent[0] = 0;  // 10 mV per division
    EXPECT_EQ(0, ReadoutMillivolts(0, 1, 0));   // 0.2 mV
    EXPECT_EQ(0, ReadoutMillivolts(0, -1, 0));  // toward zero
    EXPECT_EQ(200, ReadoutMillivolts(0, 1, 3));
    g_drives.HeightExtent[0] = 2;  // 40 mV per division
    EXPECT_EQ(24, ReadoutMillivolts(0, 30, 0));
    g_drives.DisplayVoltageMultiple = 10;
    EXPECT_EQ(0, ReadoutMillivolts(0, 1, 0));  // 0.8 mV cut to 0 before the x 10
    // Three more decimals keep the fraction through the division: 40 x 1000 / 50 = 800, then x 10
    // = 8000.
    EXPECT_EQ(8000, ReadoutMillivolts(0, 1, 3));
}

TEST_F(SampleScaleTest, ACustomChannelConvertsWithItsAddSubtractMultipleAndDivisor) {
    setText(g_settings.customTitle[0], "Temp");
    setText(g_settings.customUnits[0], "C");
    g_settings.customAdd[0] = 400;
    g_settings.customSubtract[0] = 100;
    g_settings.customMultiple[0] = 3;
    g_settings.customDivisor[0] = 2;
    ASSERT_TRUE(CustomConversionOn(0));
    // ((400 - 100) x 1000 + 200 000 uV) x 3 / 2
    EXPECT_EQ(750000, SampleValue(0, 102));
    // The same conversion in whole millivolts: (400 - 100 + 200) x 3 / 2 = 750.
    EXPECT_EQ(750, CustomChannelValue(0, 200, 0));
}

TEST_F(SampleScaleTest, TheCustomConversionKeepsTheSignOfANegativeValue) {
    setText(g_settings.customTitle[0], "Flow");
    g_settings.customSubtract[0] = 500;
    g_settings.customMultiple[0] = 1;
    g_settings.customDivisor[0] = 4;
    EXPECT_EQ(-75000, SampleValue(0, 102));  // (-500 000 + 200 000) / 4
    EXPECT_EQ(-75, CustomChannelValue(0, 200, 0));
    // A height of zero is still converted: (0 - 500) / 4 = -125.
    EXPECT_EQ(-125, CustomChannelValue(0, 0, 0));
}

TEST_F(SampleScaleTest, AMultipleOrDivisorOfZeroOrAboveTheModelsBoundCountsAsOne) {
    setText(g_settings.customTitle[0], "Temp");
    g_model.maxMultiple = 1000;
    g_settings.customMultiple[0] = 0;
    // With a bound of 1000, both the multiple 0 and the divisor 1001 count as 1, so the plain
    // 200000 uV comes out.
    g_settings.customDivisor[0] = 1001;
    EXPECT_EQ(200000, SampleValue(0, 102));
    // The bound itself is still allowed: 200000 / 1000 = 200.
    g_settings.customDivisor[0] = 1000;
    EXPECT_EQ(200, SampleValue(0, 102));
}

TEST_F(SampleScaleTest, OnlyAnAnalogueChannelWithATitleBelowTheChannelCountConverts) {
    // A multiple of 5 makes a wrongly applied conversion visible: the value would be 1000000
    // instead of 200000.
    g_settings.customMultiple[0] = 5;
    g_settings.customDivisor[0] = 1;
    EXPECT_FALSE(CustomConversionOn(0));
    EXPECT_EQ(200000, SampleValue(0, 102));  // a unit alone does not convert either
    setText(g_settings.customUnits[0], "kg");
    EXPECT_FALSE(CustomConversionOn(0));
    setText(g_settings.customTitle[5], "Far");
    EXPECT_FALSE(CustomConversionOn(5));  // channel count 4
    setText(g_settings.customTitle[1], "Bits");
    // Channel 1 has a title and lies below the channel count, so being digital is the one thing
    // that rules it out.
    g_drives.DigitalChannel[1] = 1;
    EXPECT_FALSE(CustomConversionOn(1));
}

TEST_F(SampleScaleTest, ADigitalChannelsValueIsItsSevenLaneBits) {
    g_drives.DigitalChannel[2] = 1;
    EXPECT_EQ(0, SampleValueDecimals(2));
    EXPECT_EQ(0x55, SampleValue(2, 0x56));  // (code - 1) AND 0x7F
    EXPECT_EQ(0, SampleValue(2, 1));
    // Code 0 wraps to -1, whose low seven bits are all set. Code 128 gives 127 and so the same
    // bits, while 129 gives 128, whose low seven bits are zero.
    EXPECT_EQ(0x7F, SampleValue(2, 0));
    EXPECT_EQ(0x7F, SampleValue(2, 128));
    EXPECT_EQ(0, SampleValue(2, 129));
}

TEST_F(SampleScaleTest, ValuesFromADamagedFileSaturateInsteadOfOverflowing) {
    g_drives.HeightExtent[0] = std::numeric_limits<int32_t>::max();
    g_drives.DisplayVoltageMultiple = 10000000;
    g_settings.probeFactor[0] = std::numeric_limits<int32_t>::max();
    // The product is far beyond the 64-bit range, so it stops at the limit on the side of its
    // sign: code 254 is a positive level, code 0 is level -1.
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), SampleValue(0, 254));
    EXPECT_EQ(std::numeric_limits<int64_t>::min(), SampleValue(0, 0));
}

// Line 1 on the zero line, line 2 through the sample: the read-out shows the sample's value.
TEST_F(SampleScaleTest, TheVoltsReadoutBetweenZeroLineAndSampleShowsTheSamplesValue) {
    g_display.voltsIndexed = 1;
    g_drives.HeightExtent[0] = 2;  // 40 mV per division
    g_drives.ChannelShown[0] = -1;
    g_drives.CurrentChannel = 0;
    g_display.cursorFlags = 1;
    const int32_t zeroLine = 500 - 2 * g_drives.ChannelOffset[0];
    for (int code : {2, 3, 27, 52, 102, 200, 250}) {
        g_display.hCursorY[0] = zeroLine;
        // Picture rows count downwards, so a sample above the zero line has the smaller y and its
        // height is subtracted.
        g_display.hCursorY[1] = zeroLine - SampleHeightPixels(0, code);
        VoltsReadout r;
        ComputeVoltsReadout(r);
        char expected[32];
        // Cutting to whole millivolts matches the read-out's own truncation: at 0.8 mV per level,
        // code 3 gives 0 on both sides and code 27 gives 20 mV.
        FormatFixed(0, 3, expected, "%d v", int32_t(SampleValue(0, code) / 1000));
        EXPECT_STREQ(expected, r.volts) << code;
    }
}

}  // namespace
