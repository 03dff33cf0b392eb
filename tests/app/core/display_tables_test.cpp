// Time per division, the factor and volts/div lookups, and the colour tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "app/core/core_fixture.h"
#include "core/state/display_tables.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

// The read-out labels of every time base index, as the panel prints them.
constexpr const char* kTimebaseLabels =
    "0 1 nS, 1 2 nS, 2 4 nS, 3 5 nS, 4 10 nS, 5 20 nS, 6 40 nS, 7 50 nS, 8 100 nS, 9 200 nS, 10 400 nS, "
    "11 500 nS, 12 1 uS, 13 2 uS, 14 4 uS, 15 5 uS, 16 10 uS, 17 20 uS, 18 40 uS, 19 50 uS, 20 100 uS, "
    "21 200 uS, 22 400 uS, 23 500 uS, 24 1 mS, 25 2 mS, 26 4 mS, 27 5 mS, 28 10 mS, 29 20 mS, 30 40 mS, "
    "31 50 mS, 32 100 mS, 33 200 mS, 34 400 mS, 35 500 mS, 36 1 S, 37 2 S, 38 4 S, 39 8 S, 40 16 S, 41 20 S, "
    "42 40 S, 43 60 S, 44 100 S, 45 200 S, 46 400 S, 47 500 S, 48 900 S, 49 1800 S, 50 3600 S, 51 7200 S, "
    "52 10800 S";

// Nanoseconds in one unit of a label. Whatever is not nS, uS or mS counts as seconds, so a
// mistyped unit in the label list would be compared as seconds.
int64_t unitNs(const std::string& unit) {
    if (unit == "nS") return 1;
    if (unit == "uS") return 1000;
    if (unit == "mS") return 1000000;
    return 1000000000;
}

}  // namespace

// Cuts the list at the commas and reads index, value and unit from each item; extraction skips the
// blank after a comma. Comparing the index with a running count catches a label left out or listed
// twice.
TEST(Timebase, EveryIndexMatchesItsLabel) {
    std::istringstream labels(kTimebaseLabels);
    int count = 0;
    for (std::string item; std::getline(labels, item, ',');) {
        std::istringstream fields(item);
        int index = -1;
        int64_t value = 0;
        std::string unit;
        fields >> index >> value >> unit;
        EXPECT_EQ(count, index);
        // For example, the item "17 20 uS" gives 20 * 1000, so index 17 must be 20000 ns.
        EXPECT_EQ(value * unitNs(unit), timebaseNs(index)) << "index " << index;
        ++count;
    }
    // Ties the list's length to the table: 53 labels, for indices 0 to 52.
    EXPECT_EQ(kHighestTimebase + 1, count);
}

TEST(Timebase, FourStepsPerDecadeAndSlowStepsOfFourS) {
    EXPECT_EQ(5, timebaseNs(3));
    EXPECT_EQ(4, timebaseNs(2));
    EXPECT_EQ(2000000000, timebaseNs(37));
    EXPECT_EQ(4000000000, timebaseNs(38));
    // The cast makes the product 64 bits wide; 14400 * 1000000000 does not fit in 32.
    EXPECT_EQ(4 * 3600 * int64_t(1000000000), timebaseNs(53));  // exists, never reached
    // Indices from 38 take index 38's mantissa and decade and their own S.
    for (int i : {38, 45, 52}) {
        EXPECT_EQ(4, timebaseMantissa(i)) << i;
        EXPECT_EQ(9, timebaseDecade(i)) << i;
    }
    // Mantissa times ten to the decade gives nanoseconds: 5 * 10^8 is the 500 ms of index 35.
    EXPECT_EQ(5, timebaseMantissa(35));
    EXPECT_EQ(8, timebaseDecade(35));
    // From index 38 on the result is a quarter of the seconds per division: 4 s gives 1, 200 s
    // gives 50 and 10800 s gives 2700. Index 37 gives 1 as well, although it stands for 2 s.
    EXPECT_EQ(1, SlowTimebaseS(37));
    EXPECT_EQ(1, SlowTimebaseS(38));
    EXPECT_EQ(50, SlowTimebaseS(45));
    EXPECT_EQ(2700, SlowTimebaseS(52));
}

// Low indices take entry 0, which is 1 ns, and high ones entry 53, whose 14400 s give the 3600
// below.
TEST(Timebase, IndicesOutsideTheTableAreClamped) {
    EXPECT_EQ(1, timebaseNs(-5));
    EXPECT_EQ(timebaseNs(53), timebaseNs(255));
    EXPECT_EQ(3600, SlowTimebaseS(1000));
    EXPECT_EQ(1, timebaseMantissa(-1));
}

using Lookups = CoreTest;

TEST_F(Lookups, FactorAndVoltsIndicesStayInTheirTables) {
    EXPECT_EQ(1, FactorValue(0));
    EXPECT_EQ(50000, FactorValue(15));
    EXPECT_EQ(50000, FactorValue(16));  // past the usable entries
    EXPECT_EQ(1, FactorValue(-4));
    EXPECT_EQ(40, VoltsValue(2));
    EXPECT_EQ(10000, VoltsValue(9));
    EXPECT_EQ(10000, VoltsValue(200));
    EXPECT_EQ(10, VoltsValue(-1));

    voltsTable.highestIndex = 1000;  // however the table was left, the lookup stays inside it
    // A negative count of usable entries still yields the first factor, 1, and no read before the
    // table.
    factorTable.usable = -3;
    EXPECT_EQ(voltsTable.values[kVoltsTableRoom - 1], VoltsValue(5000));
    EXPECT_EQ(1, FactorValue(7));
}

TEST(Colours, TablesHoldTheRgbValuesAsColorref) {
    // The expected parts are written as red, green and blue, while a COLORREF keeps red in its
    // lowest byte.
    struct Case { Colour colour; int r, g, b; };
    const Case cases[] = {
        {kBackgroundColour[0], 0, 0, 0},          {kBackgroundColour[1], 255, 255, 255},
        {kGridColour[0], 60, 60, 60},             {kGridColour[1], 195, 195, 195},
        {kDiffColour[0], 255, 190, 236},          {kDiffColour[1], 0, 65, 19},
        {kDigitalLabelColour[0], 130, 170, 210},  {kDigitalLabelColour[1], 125, 85, 45},
        {kChannelColour[0][0][0], 255, 0, 255},   {kChannelColour[0][1][6], 128, 128, 0},
        {kChannelColour[1][0][1], 0, 80, 80},     {kChannelColour[1][0][7], 40, 0, 40},
        {kChannelColour[1][1][3], 255, 170, 170}, {kChannelColour[1][1][6], 255, 255, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.r, colourRed(c.colour));
        EXPECT_EQ(c.g, colourGreen(c.colour));
        EXPECT_EQ(c.b, colourBlue(c.colour));
    }
    // The black background's colours are the masks the drawing XORs with the background.
    EXPECT_EQ(0x3C3C3Cu, kGridColour[0]);
    // 255, 190 and 236 are FF, BE and EC; with red lowest they read ECBEFF.
    EXPECT_EQ(0xECBEFFu, kDiffColour[0]);
    EXPECT_EQ(0xD2AA82u, kDigitalLabelColour[0]);
    // The two entries are bitwise complements, part by part: 60 XOR 255 is 195.
    EXPECT_EQ(kGridColour[0] ^ 0xFFFFFF, kGridColour[1]);
    EXPECT_EQ(kDiffColour[0] ^ 0xFFFFFF, kDiffColour[1]);
    EXPECT_EQ(kDigitalLabelColour[0] ^ 0xFFFFFF, kDigitalLabelColour[1]);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(kChannelColour[0][0][c], kChannelColour[0][1][c]) << c;
}

// Only background 1 picks the second entry; 7 and -1 both fall back to the first. Channel numbers
// wrap at eight, so 10 takes the colour of channel 2.
TEST(Colours, LookupsTakeAnyBackgroundAndChannel) {
    EXPECT_EQ(kGridColour[1], GridColour(1));
    EXPECT_EQ(kGridColour[0], GridColour(7));
    EXPECT_EQ(kBackgroundColour[0], BackgroundColour(-1));
    EXPECT_EQ(kChannelColour[1][1][2], ChannelColour(true, 1, 10));
    EXPECT_EQ(kChannelColour[0][0][5], ChannelColour(false, 0, 5));
}
