// The program's command line and the environment it hands to the link libraries.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>

#include "core/control/program_options.h"

namespace {

using norvi::parseProgramOptions;
using norvi::ProgramOptions;

// Mixes both spellings, a value as the next argument and one after an equals sign; --timing takes
// no value. An empty error means the line was accepted.
TEST(ProgramOptions, EveryOptionTakesItsValue) {
    const ProgramOptions o = parseProgramOptions({"--program-dir", "/tmp/p", "--port-map", "1=/dev/pts/3",
                                                  "--net-broadcast=127.0.0.1", "--net-local", "127.0.0.2",
                                                  "--screenshot", "shot.png", "--quit-after", "2.5", "--timing"});
    EXPECT_EQ("", o.error);
    EXPECT_EQ("/tmp/p", o.programDir);
    EXPECT_EQ("1=/dev/pts/3", o.portMap);
    EXPECT_EQ("127.0.0.1", o.netBroadcast);
    EXPECT_EQ("127.0.0.2", o.netLocal);
    EXPECT_EQ("shot.png", o.screenshot);
    EXPECT_DOUBLE_EQ(2.5, o.quitAfterSeconds);
    EXPECT_TRUE(o.timing);
    EXPECT_FALSE(o.help);
}

// A command line that must be refused, with the beginning of its message.
struct BadLine {
    std::vector<std::string> arguments;
    const char* errorStart;
};
// Prints the arguments themselves, so a failure shows the command line that caused it.
std::ostream& operator<<(std::ostream& os, const BadLine& line) {
    for (const std::string& a : line.arguments) os << a << ' ';
    return os;
}

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsReported) {
    const ProgramOptions o = parseProgramOptions(GetParam().arguments);
    // rfind with position 0 can match at the start alone, so this is a prefix test: the message
    // may go on after errorStart, but nothing may stand before it.
    EXPECT_EQ(0u, o.error.rfind(GetParam().errorStart, 0)) << o.error;
}

// An empty value after --program-dir= counts as missing. For --quit-after, 0 and -1 are refused
// with the same message as a word, so the number must be above zero.
INSTANTIATE_TEST_SUITE_P(Lines, BadCommandLine,
                         ::testing::Values(BadLine{{"--frobnicate"}, "unknown option --frobnicate"},
                                           BadLine{{"--port-map"}, "--port-map needs a value"},
                                           BadLine{{"--program-dir="}, "--program-dir needs a value"},
                                           BadLine{{"--quit-after", "soon"}, "--quit-after needs a number"},
                                           BadLine{{"--quit-after", "-1"}, "--quit-after needs a number"},
                                           BadLine{{"--quit-after", "0"}, "--quit-after needs a number"},
                                           BadLine{{"a.osc", "b.osc"}, "only one capture file"},
                                           BadLine{{"--user-dir", "--program-dir", "/tmp/p"},
                                                   "--user-dir and --program-dir exclude each other"}));

TEST(ProgramOptions, AnArgumentWithoutDashesIsTheCaptureToOpen) {
    // The file name holds a space and must arrive whole, as one argument. It comes after an option
    // with a value, which must not be taken for the capture.
    const ProgramOptions o = parseProgramOptions({"--program-dir", "/tmp/p", "run 1.osc"});
    EXPECT_EQ("", o.error);
    EXPECT_EQ("run 1.osc", o.captureFile);
    EXPECT_EQ("/tmp/p", o.programDir);
    EXPECT_EQ("", parseProgramOptions({}).captureFile);
}

// An empty map means no serial ports at all, as NORVI_PORT_MAP= does.
TEST(ProgramOptions, AnEmptyPortMapMapsNoPort) {
    for (const auto& arguments : {std::vector<std::string>{"--port-map", ""}, std::vector<std::string>{"--port-map="}}) {
        const ProgramOptions o = parseProgramOptions(arguments);
        EXPECT_EQ("", o.error);
        // The flag is what tells an empty map from no map at all, since portMap is empty in both
        // cases.
        EXPECT_TRUE(o.portMapGiven);
        EXPECT_EQ("", o.portMap);
    }
    EXPECT_FALSE(parseProgramOptions({}).portMapGiven);

    const char* saved = std::getenv("NORVI_PORT_MAP");
    // Copied at once, because the pointer from getenv may become invalid when setenv changes the
    // variable.
    const std::string before = saved ? saved : "";
    ::setenv("NORVI_PORT_MAP", "1=/dev/pts/9", 1);
    // An empty map that was given must replace the inherited one: the variable stays present and
    // becomes empty, so the old mapping can't come through.
    norvi::exportLinkEnvironment(parseProgramOptions({"--port-map", ""}));
    ASSERT_NE(nullptr, std::getenv("NORVI_PORT_MAP"));
    EXPECT_STREQ("", std::getenv("NORVI_PORT_MAP"));
    ::setenv("NORVI_PORT_MAP", "1=/dev/pts/9", 1);
    norvi::exportLinkEnvironment(parseProgramOptions({}));  // not given: left alone
    EXPECT_STREQ("1=/dev/pts/9", std::getenv("NORVI_PORT_MAP"));
    // Puts the environment back for later tests in this process. A variable that was absent is
    // removed, because an empty one has a meaning of its own.
    if (saved) ::setenv("NORVI_PORT_MAP", before.c_str(), 1);
    else ::unsetenv("NORVI_PORT_MAP");
}

TEST(ProgramOptions, UserDirAndVersionAreFlags) {
    const ProgramOptions o = parseProgramOptions({"--user-dir", "--version"});
    EXPECT_EQ("", o.error);
    EXPECT_TRUE(o.userDir);
    EXPECT_TRUE(o.version);
    // --user-dir only raises its flag; the parser doesn't fill in a directory.
    EXPECT_EQ("", o.programDir);
    const ProgramOptions plain = parseProgramOptions({});
    EXPECT_FALSE(plain.userDir);  // started from a shell: the current directory, as before
    EXPECT_FALSE(plain.version);
    // The text ends with its own line break, so it can be printed as it stands.
    EXPECT_EQ("NorviOscillograph 408\n", norvi::programVersionText());
}

TEST(ProgramOptions, HelpNamesEveryOption) {
    EXPECT_TRUE(parseProgramOptions({"--help"}).help);
    const std::string help = norvi::programOptionsHelp();
    // This list is kept by hand: a new option needs an entry here as well as in the help text, or
    // its absence there goes unnoticed.
    for (const char* name : {"--program-dir", "--user-dir", "--port-map", "--net-broadcast", "--net-local",
                             "--screenshot", "--quit-after", "--timing", "--version", "--help", "FILE.osc"})
        EXPECT_NE(std::string::npos, help.find(name)) << name;
}

TEST(ProgramOptions, TheLinkSettingsGoIntoTheEnvironment) {
    const char* names[] = {"NORVI_PORT_MAP", "NORVI_NET_BROADCAST", "NORVI_NET_LOCAL"};
    std::string saved[3];
    for (int i = 0; i < 3; ++i) saved[i] = std::getenv(names[i]) ? std::getenv(names[i]) : "";
    ProgramOptions o;
    // Set without portMapGiven, as a caller filling the struct by hand would do; a map that isn't
    // empty is exported all the same.
    o.portMap = "1=/dev/pts/9";
    o.netBroadcast = "127.0.0.9";
    o.netLocal = "127.0.0.8";
    norvi::exportLinkEnvironment(o);
    EXPECT_STREQ("1=/dev/pts/9", std::getenv("NORVI_PORT_MAP"));
    EXPECT_STREQ("127.0.0.9", std::getenv("NORVI_NET_BROADCAST"));
    EXPECT_STREQ("127.0.0.8", std::getenv("NORVI_NET_LOCAL"));
    for (int i = 0; i < 3; ++i) ::setenv(names[i], saved[i].c_str(), 1);
}

}  // namespace
