// zelk-devsim's command line: what each option sets, and the errors it gives.

#include "devsim/options.h"

#include <gtest/gtest.h>

namespace {

using devsim::ParseResult;
using devsim::ProgramOptions;

// Lets each test give its arguments as a braced list, which starts at the first option with no
// program name before it.
ParseResult parse(std::vector<std::string> args) { return devsim::parseOptions(args); }

// A signal is written channel=kind:frequency:amplitude, in Hz and mV. Channels count from 1 on the
// command line and from 0 in the config, so "1=square:250:300" lands in signals[0] as 250000 mHz
// and 300 mV. "4=count" shows that frequency and amplitude may be left out.
TEST(Options, EndpointFamilyModelAndSignals) {
    const ParseResult r = parse({"--pty", "--family", "packet", "--model", "Zelk-43B", "--signal", "1=square:250:300",
                                 "--signal", "4=count", "--baud", "115200", "--line-rate", "1000000"});
    ASSERT_TRUE(r.ok) << r.error;
    const ProgramOptions& o = r.options;
    EXPECT_EQ(o.endpoint, ProgramOptions::Endpoint::Pty);
    EXPECT_EQ(o.device.family, devsim::Family::Packet);
    EXPECT_EQ(o.device.model->name, "Zelk-43B");
    // signals holds optional entries: this has to hold before the arrow is used below, and a
    // channel without an option stays empty.
    ASSERT_TRUE(o.device.signals[0]);
    EXPECT_EQ(o.device.signals[0]->kind, devsim::SignalKind::Square);
    EXPECT_EQ(o.device.signals[0]->frequencyMilliHz, 250000u);
    EXPECT_EQ(o.device.signals[0]->amplitudeMv, 300u);
    ASSERT_TRUE(o.device.signals[3]);
    EXPECT_EQ(o.device.signals[3]->kind, devsim::SignalKind::Count);
    EXPECT_FALSE(o.device.signals[1]);
    // The two rates are separate settings: --baud is the rate the device starts at, --line-rate
    // the one it is fixed to.
    EXPECT_EQ(o.device.bitRate, 115200u);
    EXPECT_EQ(o.device.lineRate, 1000000u);
    EXPECT_TRUE(o.linkPath.empty());
}

TEST(Options, LinkToThePseudoTerminal) {
    const ParseResult r = parse({"--pty", "--link", "/tmp/scratch/com7"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.linkPath, "/tmp/scratch/com7");
}

// The numbers all differ, so a value stored in the wrong field shows up. The faults go into the
// device's config, while hang-up, close and report times stay with the program's own options.
TEST(Options, FaultSwitches) {
    const ParseResult r = parse({"--port", "/dev/pts/9", "--corrupt-every", "5", "--drop-every", "100", "--stall-after",
                                 "2000", "--stall-for", "500", "--wrong-answer", "--junk-before-reply", "7", "--chatter",
                                 "--hangup-after", "1500", "--close-after", "9000", "--report-every", "1000"});
    ASSERT_TRUE(r.ok) << r.error;
    const auto& f = r.options.device.faults;
    EXPECT_EQ(r.options.endpoint, ProgramOptions::Endpoint::Port);
    EXPECT_EQ(r.options.portPath, "/dev/pts/9");
    EXPECT_EQ(f.corruptEvery, 5u);
    EXPECT_EQ(f.dropEvery, 100u);
    EXPECT_EQ(f.stallAfterMs, 2000u);
    EXPECT_EQ(f.stallForMs, 500u);
    EXPECT_TRUE(f.wrongAnswer);
    EXPECT_EQ(f.junkBeforeReply, 7u);
    EXPECT_TRUE(f.chatter);
    EXPECT_EQ(r.options.hangupAfterMs, 1500u);
    EXPECT_EQ(r.options.closeAfterMs, 9000u);
    EXPECT_EQ(r.options.reportEveryMs, 1000u);
}

TEST(Options, ErrorsNameWhatWasWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Each case pairs a command line with a phrase its error must contain. Channel 9 is outside 1
    // to 8 for any model, while channel 3 is refused only because Zelk-21 has two channels, so
    // that check depends on the chosen model. In the last case the link path is absolute, which
    // leaves the missing --pty as the only thing wrong.
    const Case cases[] = {
        {{}, "--pty or --port"},
        {{"--pty", "--bogus"}, "--bogus"},
        {{"--pty", "--family", "serial"}, "serial"},
        {{"--pty", "--model", "Zelk-99"}, "Zelk-99"},
        {{"--pty", "--model"}, "--model"},
        {{"--pty", "--signal", "9=sine"}, "CH 1 to 8"},
        {{"--pty", "--signal", "1=saw"}, "unknown kind"},
        {{"--pty", "--signal", "1=sine:-5"}, "frequency"},
        {{"--pty", "--model", "Zelk-21", "--signal", "3=sine"}, "channel 3"},
        {{"--pty", "--samples-per-screen", "3000"}, "--samples-per-screen"},
        {{"--pty", "--corrupt-every", "0"}, "--corrupt-every"},
        {{"--pty", "--drop-every", "x"}, "--drop-every"},
        {{"--pty", "--report-every", "50"}, "--report-every"},
        {{"--pty", "--port", "/dev/x"}, "exclude"},
        {{"--pty", "--link"}, "--link needs"},
        {{"--pty", "--link", "com7"}, "absolute"},
        {{"--port", "/dev/x", "--link", "/tmp/com7"}, "--link needs --pty"},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.args);
        EXPECT_FALSE(r.ok);
        // find gives npos when the phrase is absent; the whole error is then printed. EXPECT lets
        // the remaining cases run.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

// --version is accepted without --pty or --port, which an empty command line is not.
TEST(Options, VersionNeedsNoEndpoint) {
    const ParseResult r = parse({"--version"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.version);
    EXPECT_FALSE(parse({}).ok);  // anything else still needs one
}

TEST(Options, HelpNamesEveryOption) {
    ASSERT_TRUE(parse({"--help"}).ok);
    const std::string help = devsim::usageText();
    // The list is kept by hand, so an option added to the parser is covered here only once it is
    // added too. The search is for the bare name anywhere in the text.
    for (const char* o : {"--pty", "--port", "--baud", "--line-rate", "--family", "--model", "--list-models", "--signal",
                          "--samples-per-screen", "--level-scale", "--seed", "--status-period", "--idle-timeout",
                          "--corrupt-every", "--drop-every", "--stall-after", "--stall-for", "--wrong-answer",
                          "--junk-before-reply", "--chatter", "--hangup-after", "--close-after", "--report-every", "--link",
                          "--help"})
        EXPECT_NE(help.find(o), std::string::npos) << o;
}

}  // namespace
