// norvi-capture's command line: time bases and voltages as the program's steps, every
// option read into its field, and the combinations refused with the reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_options.h"

using namespace capture;

namespace {

struct TimebaseCase {
    const char* text;
    int index;  // -1: not a step of the program
};

// Index i below 38 is M x 10^D ns with M = 1, 2, 4, 5; from 38 on 4 x S seconds.
constexpr TimebaseCase kTimebases[] = {
    {"1ns", 0},     {"5ns", 3},    {"4 ns", 2},   {"1us", 12},   {"500us", 23}, {"1ms", 24},   {"1 mS", 24},
    {"10ms", 28},   {"100ms", 32}, {"2s", 37},    {"4s", 38},    {"8S", 39},    {"60s", 43},   {"10800s", 52},
    {"3ms", -1},    {"50s", -1},   {"14400s", -1}, {"1", -1},    {"ms", -1},    {"1.5ms", -1}, {"-1ms", -1},
    {"1 hour", -1}, {"", -1},
};

// By the table's formula 500us is 5 x 10^5 ns: D = 5 gives 4 x 5 = 20 and M = 5 is the fourth
// multiplier, so the index is 23. 2s is 2 x 10^9 ns and ends that range at 37, then 4s starts the
// multiples of 4 s at 38. 3ms has no such M, and 50s is no multiple of 4 s.
TEST(CaptureOptions, TimeBasesAreTheProgramsSteps) {
    for (const TimebaseCase& k : kTimebases) {
        const auto index = parseTimebase(k.text);
        // Rows with -1 must give an empty optional. For the others value_or(-1) turns an
        // unexpected refusal into a mismatch that names the text, where reading the empty optional
        // would be undefined.
        if (k.index < 0)
            EXPECT_FALSE(index.has_value()) << k.text;
        else
            EXPECT_EQ(k.index, index.value_or(-1)) << k.text;
    }
}

// Zero can mark a refusal because zero volts per division is itself refused, so no accepted row
// needs it.
struct VoltsCase {
    const char* text;
    int64_t millivolts;  // 0: refused
};

// Decimals are fine as long as the result is a whole number of millivolts: 1.005V is 1005 mV, but
// 1.0005V would be 1000.5 mV. A number without a unit is refused, and so is a unit without a
// number.
constexpr VoltsCase kVolts[] = {
    {"500mV", 500}, {"2V", 2000}, {"0.5 v", 500}, {".25V", 250}, {"1.005V", 1005}, {"10mv", 10},
    {"1.0005V", 0}, {"1.5mV", 0}, {"0V", 0},      {"0mV", 0},    {"500", 0},       {"V", 0},     {"-1V", 0},
};

TEST(CaptureOptions, VoltagesAreWholeMillivolts) {
    for (const VoltsCase& k : kVolts) EXPECT_EQ(k.millivolts, parseMillivolts(k.text).value_or(0)) << k.text;
}

TEST(CaptureOptions, EveryOptionGoesIntoItsField) {
    // The arguments mix both ways of giving a value, "--name value" and "--name=value", and repeat
    // --volts, which adds an entry instead of replacing the earlier one.
    const CaptureOptions o = parseCaptureOptions(
        {"--port-map", "1=/dev/pts/9", "--net-broadcast=127.0.0.1", "--net-local", "127.0.0.2", "--program-dir", "/p",
         "--port", "3", "--search-seconds", "2.5", "--timebase", "1ms", "--channels", "3,1", "--volts", "2=500mV",
         "--volts", "1V", "--probe", "2=10", "--trigger", "2", "--trigger-level", "120", "--trigger-edge", "falling",
         "--seconds", "1.5", "--frames", "7", "--out", "a.osc", "--csv", "a.csv"});
    ASSERT_EQ("", o.error);
    EXPECT_EQ("1=/dev/pts/9", o.portMap);
    EXPECT_EQ("127.0.0.1", o.netBroadcast);
    EXPECT_EQ("127.0.0.2", o.netLocal);
    EXPECT_EQ("/p", o.programDir);
    EXPECT_EQ(3, o.port);
    EXPECT_DOUBLE_EQ(2.5, o.searchSeconds);
    EXPECT_EQ(24, o.timebase.value_or(-1));
    // Channels count from 1 on the command line and from 0 in the options, and the list comes out
    // ascending: 3,1 becomes 0 and 2. The volts, probe and trigger channels are shifted the same
    // way; the COM port is not.
    EXPECT_EQ((std::vector<int>{0, 2}), o.channels);
    ASSERT_EQ(2u, o.volts.size());
    EXPECT_EQ(1, o.volts[0].channel);
    EXPECT_EQ(500, o.volts[0].millivolts);
    // A step given without a channel gets channel -1, which ApplyDeviceSettings takes to mean the
    // recorded channels.
    EXPECT_EQ(-1, o.volts[1].channel);
    EXPECT_EQ(1000, o.volts[1].millivolts);
    ASSERT_EQ(1u, o.probes.size());
    EXPECT_EQ(1, o.probes[0].channel);
    EXPECT_EQ(10, o.probes[0].factor);
    EXPECT_EQ(1, o.trigger.value_or(-1));
    EXPECT_EQ(120, o.triggerLevel.value_or(-1));
    EXPECT_FALSE(o.risingEdge);
    EXPECT_DOUBLE_EQ(1.5, o.seconds);
    EXPECT_EQ(7u, o.frames);
    EXPECT_EQ("a.osc", o.out);
    EXPECT_EQ("a.csv", o.csv);
}

// The optionals stay empty so that an option left out can be told from one that was given. Port 0
// can mean that none was named because the accepted numbers start at 1.
TEST(CaptureOptions, TheDefaultsAreTheProgramsOwn) {
    const CaptureOptions o = parseCaptureOptions({"--seconds", "1", "--csv", "a.csv"});
    ASSERT_EQ("", o.error);
    EXPECT_DOUBLE_EQ(18, o.searchSeconds);
    EXPECT_FALSE(o.timebase.has_value());  // the record's 100 ms per division stays
    EXPECT_TRUE(o.channels.empty());
    EXPECT_FALSE(o.trigger.has_value());
    EXPECT_FALSE(o.triggerLevel.has_value());
    EXPECT_TRUE(o.risingEdge);
    EXPECT_EQ(0, o.port);
}

struct RefusedCase {
    std::vector<std::string> arguments;
    const char* reason;  // a part of the message
};

// Some rows sit just past a limit: port 257, trigger level 252, and 100ms, which is already too
// slow for a trigger. A trigger without --timebase gets the same answer, since the default is 100
// ms per division. A lone --bogus is reported as unknown even though the length and the output are
// missing too.
TEST(CaptureOptions, WrongCommandLinesAreRefusedWithTheirReason) {
    const std::vector<RefusedCase> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--csv", "", "--seconds", "1"}, "--csv needs a value"},
        {{"--csv", "a", "--seconds", "0"}, "--seconds needs a number of seconds above 0"},
        {{"--csv", "a"}, "--seconds N or --frames K"},
        {{"--seconds", "1"}, "--out FILE.osc and/or --csv FILE"},
        {{"--csv", "a", "--frames", "3"}, "--frames counts triggered frames: it needs --trigger"},
        {{"--csv", "a", "--seconds", "1", "--trigger-level", "9"}, "need --trigger"},
        {{"--csv", "a", "--seconds", "1", "--trigger", "1"}, "--timebase below 100ms"},
        {{"--csv", "a", "--seconds", "1", "--trigger", "1", "--timebase", "100ms"}, "--timebase below 100ms"},
        {{"--csv", "a", "--seconds", "1", "--timebase", "3ms"}, "one of the program's time bases"},
        {{"--csv", "a", "--seconds", "1", "--channels", "1,9"}, "channel numbers 1 to 8"},
        {{"--csv", "a", "--seconds", "1", "--channels", "2,2"}, "names a channel twice"},
        {{"--csv", "a", "--seconds", "1", "--volts", "9=1V"}, "--volts needs"},
        {{"--csv", "a", "--seconds", "1", "--volts", "1=1.5mV"}, "whole millivolts"},
        {{"--csv", "a", "--seconds", "1", "--probe", "1=0"}, "--probe needs"},
        {{"--csv", "a", "--seconds", "1", "--port", "257"}, "COM port number 1 to 256"},
        {{"--csv", "a", "--seconds", "1", "--trigger", "1", "--timebase", "1ms", "--trigger-level", "252"},
         "sample code 1 to 251"},
        {{"--csv", "a", "--seconds", "1", "--trigger", "1", "--timebase", "1ms", "--trigger-edge", "up"},
         "rising or falling"},
        {{"--csv", "a.osc", "--out", "a.osc", "--seconds", "1"}, "name the same file"},
        {{"--convert", "a.osc"}, "--convert needs --csv"},
        {{"--convert", "a.osc", "--csv", "a.csv", "--seconds", "1"}, "not --seconds"},
        {{"--convert", "a.osc", "--csv", "a.csv", "--port-map", "1=/dev/x"}, "not --port-map"},
    };
    for (const RefusedCase& k : cases) {
        const CaptureOptions o = parseCaptureOptions(k.arguments);
        // An accepted command line leaves the error empty, so the search gives npos and the row
        // fails just as it does for a wrong reason.
        EXPECT_NE(std::string::npos, o.error.find(k.reason)) << k.arguments[0] << ": " << o.error;
    }
}

// Unlike a recording, a conversion is complete without --seconds or --frames.
TEST(CaptureOptions, AConversionTakesItsFilesTheProgramDirectoryAndProbes) {
    const CaptureOptions o =
        parseCaptureOptions({"--convert", "a.osc", "--csv", "a.csv", "--program-dir", "/p", "--probe", "1=10"});
    EXPECT_EQ("", o.error);
    EXPECT_EQ("a.osc", o.convert);
}

TEST(CaptureOptions, TheHelpNamesEveryOption) {
    const std::string help = captureHelp();
    // --port and --trigger are searched with their N because the bare names would also be found
    // inside --port-map and --trigger-level.
    for (const char* option : {"--port-map", "--net-broadcast", "--net-local", "--port N", "--search-seconds",
                               "--program-dir", "--timebase", "--channels", "--volts", "--probe", "--trigger N",
                               "--trigger-level", "--trigger-edge", "--seconds", "--frames", "--out", "--csv",
                               "--convert", "--help", "--version", "Exit status"})
        EXPECT_NE(std::string::npos, help.find(option)) << option;
    EXPECT_TRUE(parseCaptureOptions({"--help"}).help);
    EXPECT_TRUE(parseCaptureOptions({"--version"}).version);
}

}  // namespace
