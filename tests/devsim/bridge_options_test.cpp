// zelk-devsim's --bridge command line: every option lands where it belongs, the device
// behind the bridge is of the packet family unless asked otherwise, and the bridge
// stays on loopback unless --allow-any says so.

#include "devsim/options.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace {

using devsim::ParseResult;
using Endpoint = devsim::ProgramOptions::Endpoint;

// Forwards a braced list of arguments to parseOptions. The list holds the options alone: its first
// entry is already an option, with no program name in front.
ParseResult parse(const std::vector<std::string>& args) { return devsim::parseOptions(args); }

// The values differ from one another where two options could be mixed up: ports 6001 and 6002,
// versions 2 and 7, bit rate 9600 and line rate 2000000. A value that landed in its neighbour's
// field would fail here.
TEST(BridgeOptions, EveryOptionLandsInTheBridgeConfiguration) {
    const ParseResult r = parse({"--bridge", "--bind", "127.0.0.7", "--model", "Zelk-81", "--mac", "0a:1B:2c:3D:4e:5F",
                                 "--name", "lab bench", "--bridge-model", "Zelk-ETH", "--data-port", "6001",
                                 "--control-port", "6002", "--idle", "3", "--bit-rate", "9600", "--format", "0x43",
                                 "--io", "0x99", "--version-first", "2", "--version-second", "7", "--report-period",
                                 "250", "--hear-broadcast", "127.255.255.255", "--segment-prefix", "16",
                                 "--quiet-discovery", "--drop-data-after", "1500", "--line-rate", "2000000",
                                 "--close-after", "9000"});
    // Stops the test when parsing fails, since the fields below mean nothing then, and prints the
    // parser's own message.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Endpoint::Bridge, r.options.endpoint);
    const devsim::BridgeConfig& c = r.options.bridge.config;
    // inet_addr gives network byte order, so the configuration has to hold the address that way
    // too.
    EXPECT_EQ(inet_addr("127.0.0.7"), c.address);
    // The argument mixes upper and lower case hex digits; both have to read as the same numbers.
    EXPECT_EQ((std::array<uint8_t, 6>{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}), c.identity.mac);
    EXPECT_EQ("lab bench", c.identity.name);
    EXPECT_EQ("Zelk-ETH", c.identity.model);
    EXPECT_EQ(6001, c.dataPort);
    EXPECT_EQ(6002, c.controlPort);
    EXPECT_EQ(3, c.identity.idleTime);
    EXPECT_EQ(2, c.identity.versionFirst);
    EXPECT_EQ(7, c.identity.versionSecond);
    EXPECT_EQ(9600u, c.line.bitRate);
    // The option was given as 0x43, so this also shows that the hex prefix is understood and the
    // value is not read as decimal.
    EXPECT_EQ(0x43, c.line.format);
    EXPECT_EQ(0x99, c.line.ioWord);
    EXPECT_EQ(250u, c.reportPeriodMs);
    // Asserted before the next line dereferences it, because without --hear-broadcast there is no
    // address in it.
    ASSERT_TRUE(c.broadcastAddress);
    EXPECT_EQ(inet_addr("127.255.255.255"), *c.broadcastAddress);
    EXPECT_EQ(16, c.segmentPrefix);
    EXPECT_FALSE(c.answerDiscovery);
    // The delay for dropping the data connection sits beside the bridge's configuration, not
    // inside it, while --close-after belongs to the program's options as a whole.
    EXPECT_EQ(1500u, r.options.bridge.dropDataAfterMs);
    EXPECT_EQ(9000u, r.options.closeAfterMs);
    // The device options describe the device behind the bridge, on the bridge's line.
    EXPECT_EQ(devsim::Family::Packet, c.device.family);
    EXPECT_EQ("Zelk-81", c.device.model->name);
    // The two rates are separate: --line-rate gives 2000000 as the device's own rate, while
    // --bit-rate gives 9600 as the rate of the line, which the device behind the bridge has to
    // share at the start.
    EXPECT_EQ(2000000u, c.device.lineRate);
    EXPECT_EQ(9600u, c.device.bitRate);
}

// Gives no more than the required --bind, so everything checked on the first result is a default.
TEST(BridgeOptions, DefaultsGiveAnOfferedBridgeThatTheHostMustSetUp) {
    const ParseResult r = parse({"--bridge", "--bind", "127.0.0.2"});
    ASSERT_TRUE(r.ok) << r.error;
    const devsim::BridgeConfig& c = r.options.bridge.config;
    // Port 0 leaves the choice of a free port open. The ports really taken are known once the
    // bridge runs, from its ready line or its discovery reply.
    EXPECT_EQ(0, c.dataPort);
    EXPECT_EQ(0, c.controlPort);
    EXPECT_GE(c.identity.idleTime, 5);
    // rfind with position 0 can match at the very start alone, so a result of 0 means that the
    // model begins with "Zelk".
    EXPECT_EQ(0, c.identity.model.rfind("Zelk", 0));
    EXPECT_EQ(115200u, c.line.bitRate);
    EXPECT_TRUE(c.answerDiscovery);
    EXPECT_FALSE(c.broadcastAddress);
    EXPECT_EQ(devsim::Family::Packet, c.device.family);
    // --family stands before --bridge here, so the packet default that comes with --bridge must
    // not overwrite a family chosen earlier.
    const ParseResult stream = parse({"--family", "stream", "--bridge", "--bind", "127.0.0.2"});
    ASSERT_TRUE(stream.ok) << stream.error;
    EXPECT_EQ(devsim::Family::Stream, stream.options.bridge.config.device.family);
}

// The same address is refused without --allow-any and taken with it, so the refusal rests on the
// missing switch and not on the address text. It is only parsed here.
TEST(BridgeOptions, AnAddressOffLoopbackNeedsAllowAny) {
    EXPECT_FALSE(parse({"--bridge", "--bind", "192.0.2.10"}).ok);
    const ParseResult r = parse({"--bridge", "--bind", "192.0.2.10", "--allow-any"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(inet_addr("192.0.2.10"), r.options.bridge.config.address);
}

// Runs argument lists that have to be refused and looks in the message for the part that tells the
// user what to correct.
TEST(BridgeOptions, ErrorsNameWhatWasWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Several cases sit just past a limit: 36 characters of name where 35 fit, prefix 33 where an
    // IPv4 address has 32 bits, a MAC of five bytes. Others have a wrong form, such as dashes in
    // the MAC, a missing value after --idle, or options that do not go together.
    const Case cases[] = {
        {{"--bridge"}, "--bind"},
        {{"--bridge", "--bind", "localhost"}, "IPv4"},
        // Addresses below are only parsed and refused; nothing is bound or sent.
        {{"--bridge", "--bind", "192.0.2.3"}, "--allow-any"},
        {{"--bridge", "--bind", "0.0.0.0", "--allow-any"}, "address of its own"},
        {{"--bridge", "--bind", "255.255.255.255", "--allow-any"}, "address of its own"},
        {{"--bridge", "--bind", "127.0.0.2", "--mac", "02:5A:45:00:00"}, "--mac"},
        {{"--bridge", "--bind", "127.0.0.2", "--mac", "02-5A-45-00-00-01"}, "--mac"},
        {{"--bridge", "--bind", "127.0.0.2", "--name", std::string(36, 'x')}, "35 characters"},
        {{"--bridge", "--bind", "127.0.0.2", "--bridge-model", "Zelk-TOO-LONG"}, "11 characters"},
        {{"--bridge", "--bind", "127.0.0.2", "--bit-rate", "0"}, "--bit-rate"},
        {{"--bridge", "--bind", "127.0.0.2", "--data-port", "70000"}, "--data-port"},
        {{"--bridge", "--bind", "127.0.0.2", "--segment-prefix", "33"}, "--segment-prefix"},
        {{"--bridge", "--bind", "127.0.0.2", "--hear-broadcast", "everyone"}, "--hear-broadcast"},
        {{"--bridge", "--bind", "127.0.0.2", "--idle"}, "--idle"},
        {{"--bridge", "--bind", "127.0.0.2", "--hangup-after", "100"}, "--pty"},
        {{"--pty", "--bind", "127.0.0.2"}, "need --bridge"},
        {{"--bridge", "--pty"}, "exclude"},
        {{"--port", "/dev/x", "--bridge"}, "exclude"},
        {{}, "--bridge"},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.args);
        EXPECT_FALSE(r.ok) << c.mentions;
        // Searches for a fragment, so the rest of the wording may change without touching this
        // test.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

TEST(BridgeOptions, HelpNamesEveryBridgeOption) {
    const std::string help = devsim::usageText();
    // A new bridge option has to be added to this list by hand, or its absence from the help goes
    // unnoticed. The two signals are listed too, since they steer a running bridge.
    for (const char* o : {"--bridge", "--bind", "--allow-any", "--data-port", "--control-port", "--mac", "--name",
                          "--bridge-model", "--version-first", "--version-second", "--idle", "--bit-rate", "--format",
                          "--io", "--report-period", "--hear-broadcast", "--segment-prefix", "--quiet-discovery",
                          "--drop-data-after", "SIGUSR1", "SIGUSR2"})
        EXPECT_NE(help.find(o), std::string::npos) << o;
}

}  // namespace
