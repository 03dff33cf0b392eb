// zelk-devsim --bridge itself, in real time on a loopback address of this process: the
// ready line, a discovery reply, a control report, the device behind the data channel,
// the signals that drop the data connection and silence discovery, and a clean end on
// SIGTERM. Every wait is bounded; the program is stopped by its process id.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bridge_host.h"
#include "common/zelk_ident_mix.h"
#include "devsim_program.h"

namespace {

using bridgehost::loopback;
using devsimprogram::Program;

// Waits (real time, at most timeoutMs) until the client has n bytes or was closed.
std::vector<uint8_t> readSome(bridgehost::Tcp& tcp, size_t n, int timeoutMs) {
    std::vector<uint8_t> got;
    // The steady clock does not jump when the system time is set, so the limit holds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Ends on enough bytes, on a closed connection or at the deadline, whichever comes first. The
    // wait inside is kept short so that all three are looked at again soon.
    while (got.size() < n && !tcp.closed() && std::chrono::steady_clock::now() < deadline) {
        bridgehost::readable(tcp.fd(), 10);
        const auto part = tcp.take();
        got.insert(got.end(), part.begin(), part.end());
    }
    // May hold fewer bytes than asked for, so callers check the size before they index into it. It
    // may also hold more, since a whole read is appended.
    return got;
}

// Each step feeds the next: the ready line names the ports, the discovery reply has to name the
// same ones, and the control and data channels are then opened on them.
TEST(ZelkDevsimBridge, PrintsWhereItListensAndServesAllThreeChannels) {
    const std::string address = bridgehost::dotted(loopback(2));
    Program p({"--bridge", "--bind", address, "--mac", "02:00:00:AB:CD:EF", "--name", "program bridge", "--idle", "9"});
    ASSERT_TRUE(p.started());
    const std::string line = p.firstLine(3000);
    devsimprogram::ReadyLine ready;
    // Without a valid ready line there are no ports to connect to, so the test ends here and shows
    // what was printed instead.
    ASSERT_TRUE(devsimprogram::parseReadyLine(line, &ready)) << line;
    EXPECT_EQ(address, ready.address);

    bridgehost::Udp host(loopback(1));
    // The request carries the host's own address and the port its socket got.
    host.sendTo(loopback(2), 8991, bridgehost::discoveryRequest(loopback(1), host.port()));
    const auto reply = host.receive(2000);
    ASSERT_TRUE(reply);
    // Asserted before the reads below, which reach into the record that starts at byte 16 and
    // holds the MAC in its first six bytes.
    ASSERT_EQ(112u, reply->bytes.size());
    EXPECT_TRUE(bridgehost::crcMatches(reply->bytes));
    EXPECT_EQ((std::vector<uint8_t>{0x02, 0x00, 0x00, 0xAB, 0xCD, 0xEF}),
              std::vector<uint8_t>(reply->bytes.begin() + 16, reply->bytes.begin() + 22));
    EXPECT_EQ(ready.dataPort, bridgehost::getLe(reply->bytes, 16 + 12, 2));
    EXPECT_EQ(ready.controlPort, bridgehost::getLe(reply->bytes, 16 + 14, 2));
    // The idle time given on the command line is 9, not the default of 10, so this shows that the
    // option reached the packet.
    EXPECT_EQ(9u, bridgehost::getLe(reply->bytes, 16 + 52, 2));
    EXPECT_STREQ("program bridge", reinterpret_cast<const char*>(&reply->bytes[16 + 56]));

    bridgehost::Tcp control, data;
    ASSERT_TRUE(control.connect(loopback(2), ready.controlPort));
    // The host sends nothing first: the bridge reports its line settings as soon as the control
    // connection stands.
    const auto report = readSome(control, 32, 2000);
    ASSERT_EQ(32u, report.size());
    EXPECT_TRUE(bridgehost::crcMatches(report));
    EXPECT_EQ(115200u, bridgehost::getLe(report, 12, 4));

    ASSERT_TRUE(data.connect(loopback(2), ready.dataPort));
    // An identification request: FF 05 and then the challenge 0x11223344 with its lowest byte
    // first.
    data.send({0xFF, 0x05, 0x44, 0x33, 0x22, 0x11});
    const auto ident = readSome(data, 16, 2000);
    ASSERT_EQ(16u, ident.size());
    EXPECT_EQ(0xFF, ident[0]);
    EXPECT_EQ(0x0F, ident[1]);
    // The reply repeats the challenge in mixed form at bytes 2 to 5, so it can only fit this
    // request and not one with another challenge.
    EXPECT_EQ(zelk_ident::mix(0x11223344, zelk_ident::Variant::Stream), bridgehost::getLe(ident, 2, 4));

    p.signal(SIGUSR1);  // drops the data connection
    // SIZE_MAX bytes can't arrive, so the call returns when the connection closes or after 2
    // seconds. It also takes in what was still on its way.
    readSome(data, SIZE_MAX, 2000);
    EXPECT_TRUE(data.closed());

    // SIGTERM has to lead to an orderly end with exit code 0 within 2 seconds.
    EXPECT_EQ(0, p.stop(SIGTERM, 2000));
}

TEST(ZelkDevsimBridge, QuietDiscoveryIsSwitchedOnBySigusr2) {
    Program p({"--bridge", "--bind", bridgehost::dotted(loopback(2)), "--quiet-discovery"});
    devsimprogram::ReadyLine ready;
    ASSERT_TRUE(devsimprogram::parseReadyLine(p.firstLine(3000), &ready));
    bridgehost::Udp host(loopback(1));
    const auto request = bridgehost::discoveryRequest(loopback(1), host.port());
    host.sendTo(loopback(2), 8991, request);
    // Silence can be shown only by waiting, so these 300 ms are spent in full when the test
    // passes.
    EXPECT_FALSE(host.receive(300));
    p.signal(SIGUSR2);
    bool answered = false;
    // A signal takes effect at a moment the test can't see. A request that comes before it is
    // lost, which is why the question is repeated.
    for (int i = 0; i < 20 && !answered; ++i) {  // asked again every 100 ms, for at most 2 s
        host.sendTo(loopback(2), 8991, request);
        answered = bool(host.receive(100));
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(0, p.stop(SIGTERM, 2000));
}

TEST(ZelkDevsimBridge, RefusesAnAddressOffLoopback) {
    Program p({"--bridge", "--bind", "192.0.2.1"});
    ASSERT_TRUE(p.started());
    // Exit code 2 is the refusal of the command line. It has to come by itself, without a signal.
    EXPECT_EQ(2, p.waitExit(2000));
}

// Both programs use discovery port 8991 at the same time, which works because each binds it on its
// own address.
TEST(ZelkDevsimBridge, TwoBridgesRunSideBySideOnTheirOwnAddresses) {
    Program a({"--bridge", "--bind", bridgehost::dotted(loopback(2))});
    Program b({"--bridge", "--bind", bridgehost::dotted(loopback(3)), "--mac", "02:5A:45:00:00:02"});
    devsimprogram::ReadyLine ra, rb;
    ASSERT_TRUE(devsimprogram::parseReadyLine(a.firstLine(3000), &ra));
    ASSERT_TRUE(devsimprogram::parseReadyLine(b.firstLine(3000), &rb));
    bridgehost::Udp host(loopback(1));
    for (uint32_t h : {2u, 3u}) {
        host.sendTo(loopback(h), 8991, bridgehost::discoveryRequest(loopback(1), host.port()));
        const auto reply = host.receive(2000);
        ASSERT_TRUE(reply);
        EXPECT_EQ(loopback(h), reply->from);
        // Looks at the last byte of the MAC: the first program runs with the default, which ends
        // in 1, and the second was given one that ends in 2.
        EXPECT_EQ(h == 2 ? 1 : 2, reply->bytes[16 + 5]);
    }
    EXPECT_EQ(0, a.stop(SIGTERM, 2000));
    // The second program is ended by SIGINT, so both signals are shown to give a clean exit.
    EXPECT_EQ(0, b.stop(SIGINT, 2000));
}

}  // namespace
