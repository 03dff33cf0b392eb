// The fixed-point formatter, the byte dump, the period read-out and the time base labels,
// against the texts worked out by hand.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "core/display/format_fixed.h"
#include "core/display/period_text.h"

using namespace norvi;

namespace {

struct FixedCase {
    int unsignedFlag, decimals;
    const char* format;
    int32_t value;
    const char* text;
};
std::ostream& operator<<(std::ostream& os, const FixedCase& c) { return os << '"' << c.format << "\" " << c.value; }

class FormatFixedCases : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedCases, GiveTheirText) {
    const FixedCase& c = GetParam();
    char out[128];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(1, FormatFixed(c.unsignedFlag, c.decimals, out, c.format, c.value));
    EXPECT_STREQ(c.text, out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatFixedCases,
    ::testing::Values(
        // The four examples: trailing zeros and a zero remainder are dropped.
        FixedCase{0, 3, "%d", 1250, "1.25"}, FixedCase{0, 3, "%d", 1000, "1"}, FixedCase{0, 3, "%d", 5, "0.005"},
        FixedCase{0, 3, "%d", -1500, "-1.5"},
        // Zeros inside the remainder stay; a negative value below one keeps its sign.
        FixedCase{0, 3, "%d", 1005, "1.005"}, FixedCase{0, 3, "%d", 1050, "1.05"}, FixedCase{0, 3, "%d", -5, "-0.005"},
        FixedCase{0, 3, "%d v", 0, "0 v"}, FixedCase{1, 3, "%dv", 100, "0.1v"},
        // Unsigned: the bits as an unsigned number; the extremes of 32 bits.
        FixedCase{1, 3, "%d", -1, "4294967.295"}, FixedCase{0, 3, "%d", INT_MIN, "-2147483.648"},
        FixedCase{0, 3, "%d", INT_MAX, "2147483.647"}, FixedCase{0, 0, "%d", -42, "-42"},
        FixedCase{0, 2, "/%dHz", 1000, "/10Hz"}, FixedCase{0, 2, "/%dkHz", 135, "/1.35kHz"},
        // Every %d is replaced; a % without d is dropped, the character after it kept.
        FixedCase{0, 3, "%d-%d", 1250, "1.25-1.25"}, FixedCase{0, 3, "%x%d", 1250, "x1.25"},
        FixedCase{0, 3, "%d%%", 5, "0.005"}, FixedCase{0, 3, "100%", 5, "100"},
        // Only the first 30 characters of the format count: a %d cut in two is dropped.
        FixedCase{0, 3, "0123456789012345678901234567%d", 2000, "01234567890123456789012345672"},
        FixedCase{0, 3, "01234567890123456789012345678%d", 2000, "01234567890123456789012345678"},
        FixedCase{0, 3, "0123456789012345678901234567890%d", 2000, "012345678901234567890123456789"}));

TEST(FormatFixed, CutsOffAtTheBufferAndAlwaysTerminates) {
    char out[4];
    EXPECT_EQ(1, FormatFixed(0, 3, out, sizeof out, "%d", 12345));
    EXPECT_STREQ("12.", out);
    char one[1] = {'x'};
    FormatFixed(0, 3, one, sizeof one, "%d", 12345);
    EXPECT_EQ('\0', one[0]);
}

TEST(HexDump, GivesTwoUpperCaseDigitsAndABlankPerByte) {
    const uint8_t bytes[] = {0x00, 0xAB, 0xFF, 0x0F};
    char out[64];
    EXPECT_STREQ("00 AB FF 0F ", HexDump(bytes, 4, out, sizeof out));
    EXPECT_STREQ("", HexDump(bytes, 0, out, sizeof out));
    char small[7];
    EXPECT_STREQ("00 AB ", HexDump(bytes, 4, small, sizeof small));
}

struct PeriodCase {
    int index, pixels, withRpm;
    const char* text;
};
std::ostream& operator<<(std::ostream& os, const PeriodCase& c) { return os << c.index << " / " << c.pixels; }

class PeriodCases : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodCases, GiveTheirText) {
    const PeriodCase& c = GetParam();
    FormatPeriod(c.index, c.pixels, c.withRpm);
    EXPECT_STREQ(c.text, periodText);
}

// A pixel is a fiftieth of a division: 50 pixels span one division.
INSTANTIATE_TEST_SUITE_P(
    Table, PeriodCases,
    ::testing::Values(PeriodCase{32, 50, 1, "100mS/10Hz/600RPM"}, PeriodCase{24, 37, 1, "740uS/1.35kHz"},
                      PeriodCase{12, 25, 1, "500nS/2MHz"}, PeriodCase{36, 50, 1, "1S  "},
                      PeriodCase{32, 50, 0, "100mS/10Hz"}, PeriodCase{32, 0, 1, "----"},
                      PeriodCase{32, -50, 1, "100mS/10Hz/600RPM"},  // line 2 left of line 1
                      PeriodCase{28, 33, 1, "6.6mS/151.51Hz/9090.6RPM"}, PeriodCase{25, 1, 1, "40uS/25kHz"},
                      PeriodCase{0, 1, 1, "0.02nS/50000MHz"},
                      // Slow time bases: seconds only, two blanks, no frequency.
                      PeriodCase{38, 50, 1, "4S  "}, PeriodCase{52, 50, 1, "10800S  "},
                      PeriodCase{40, 25, 1, "8S  "}));

// The labels of the "mS/Div" field by index.
constexpr const char* kTimebaseLabels =
    "0 1 nS, 1 2 nS, 2 4 nS, 3 5 nS, 4 10 nS, 5 20 nS, 6 40 nS, 7 50 nS, 8 100 nS, 9 200 nS, 10 400 nS, "
    "11 500 nS, 12 1 uS, 13 2 uS, 14 4 uS, 15 5 uS, 16 10 uS, 17 20 uS, 18 40 uS, 19 50 uS, 20 100 uS, "
    "21 200 uS, 22 400 uS, 23 500 uS, 24 1 mS, 25 2 mS, 26 4 mS, 27 5 mS, 28 10 mS, 29 20 mS, 30 40 mS, "
    "31 50 mS, 32 100 mS, 33 200 mS, 34 400 mS, 35 500 mS, 36 1 S, 37 2 S, 38 4 S, 39 8 S, 40 16 S, 41 20 S, "
    "42 40 S, 43 60 S, 44 100 S, 45 200 S, 46 400 S, 47 500 S, 48 900 S, 49 1800 S, 50 3600 S, 51 7200 S, "
    "52 10800 S";

TEST(TimebaseLabel, EveryIndexFrom0To52HasItsLabel) {
    std::istringstream labels(kTimebaseLabels);
    int count = 0;
    for (std::string item; std::getline(labels, item, ',');) {
        std::istringstream fields(item);
        int index = -1;
        std::string value, unit;
        fields >> index >> value >> unit;
        char out[32];
        TimebaseLabel(index, out, sizeof out);
        EXPECT_EQ(value + " " + unit, out) << "index " << index;
        ++count;
    }
    EXPECT_EQ(53, count);
}

}  // namespace
