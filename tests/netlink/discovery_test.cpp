// Discovery: the socket on the next local port, the request, its repeats, and which
// replies are passed on.

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge_bytes.h"
#include "discovery.h"
#include "net_fixture.h"
#include "net_state.h"

namespace nettest {
namespace {

using lanvoy::netState;

// Tests discovery both over real UDP sockets on loopback addresses and by handing packets straight
// to NetRecvDataDeal_Discovery. InitNetNet advances a port counter, binds a socket and announces
// it in an info text; FindDrives moves to a new port and sends the first request, and ClockMain
// sends the repeats until a matching reply comes or they run out. A reply has to pass the sender,
// size, CRC and model tag checks before its record reaches the window. Tests in which the bridge
// must listen skip themselves when its port is taken.
std::vector<uint8_t> addressBytes(uint32_t address) {
    const auto* b = reinterpret_cast<const uint8_t*>(&address);
    return {b[0], b[1], b[2], b[3]};
}

std::string ipText(uint16_t port) { return "IP: " + loopback().localText + "," + std::to_string(port); }

class Discovery : public NetFixture {
protected:
    // The bridge's discovery port on the broadcast target; false when it is taken.
    bool listenAsBridge() { return bridge.bind(loopback().bridge, lanvoy::kDiscoveryPort); }

    // Requests that reached the bridge, up to a marker datagram sent after them.
    std::vector<std::vector<uint8_t>> requestsSoFar() {
        UdpPeer marker;
        // Port 0 lets the system pick a free port. The separate address keeps the marker's sender
        // distinct from the library's.
        EXPECT_TRUE(marker.bind(loopback().stranger, 0));
        marker.sendTo(loopback().bridge, lanvoy::kDiscoveryPort, {'E', 'N', 'D'});
        std::vector<std::vector<uint8_t>> requests;
        while (auto datagram = bridge.receive()) {
            // The datagram is compared whole, so a request that happened to contain these three
            // letters would still be collected as a request.
            if (*datagram == std::vector<uint8_t>{'E', 'N', 'D'}) return requests;
            requests.push_back(*datagram);
        }
        ADD_FAILURE() << "marker never arrived";
        return requests;
    }

    size_t udpReadEvents() const {
        size_t n = 0;
        // The comparison adds 1 for each read event and 0 otherwise. Waiting on this count tells a
        // test that datagrams were handled even when none was passed on.
        for (auto& [message, lParam] : window.socketEvents) n += message == kUdpMsg && lParam == 1;
        return n;
    }

    std::vector<std::string> discoveredNames() const {
        std::vector<std::string> names;
        // The name starts at byte 56 of the record. The builder copies at most 35 of its 36 bytes,
        // so a zero follows and it can be read as a C string.
        for (const Sent& s : window.of(kDiscoveryMsg))
            names.emplace_back(reinterpret_cast<const char*>(&s.data[56]));
        return names;
    }

    UdpPeer bridge;
};

TEST_F(Discovery, FirstSocketBinds8991AndAnnouncesItInTheRequest) {
    // Another port is a failure only if 8991 was free. The probe tries to bind it: if that fails,
    // some other socket holds the port and the test is skipped.
    if (netState.udpPort != 8991) {
        UdpPeer probe;
        if (!probe.bind(loopback().local, 8991)) GTEST_SKIP() << "port 8991 is taken on " << loopback().localText;
        FAIL() << "first discovery socket took port " << netState.udpPort;
    }
    if (!listenAsBridge()) GTEST_SKIP() << "port 8991 is taken on " << loopback().bridgeText;
    // This text was recorded before the test body began, so the window must not be cleared first.
    ASSERT_EQ(window.of(kInfoMsg).size(), 1u);
    EXPECT_EQ(window.of(kInfoMsg)[0].text, ipText(8991));
    EXPECT_EQ(window.of(kInfoMsg)[0].notifyParam, 0);

    app.SendDiscoveryDataPack();
    std::vector<uint8_t> expected = {0x05, 0x02, 0x18, 0x20, 0x1C, 0x00, 0x00, 0x00};
    for (uint8_t b : addressBytes(loopback().local)) expected.push_back(b);
    // Two zero bytes, then port 8991 = 0x231F with the low byte first, the text, and four bytes of
    // room for the CRC. With the 12 bytes before them that makes 28, the 0x1C in the length field.
    const std::vector<uint8_t> tail = {0x00, 0x00, 0x1F, 0x23, 'F', 'i', 'n', 'd', 'D', 'e', 'v', 0x00, 0, 0, 0, 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    resealCrcOnly(expected);
    auto requests = requestsSoFar();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], expected);
}

TEST_F(Discovery, FindDrivesTakesTheNextPortAndRepeatsTwelveTimes) {
    if (!listenAsBridge()) GTEST_SKIP() << "port 8991 is taken on " << loopback().bridgeText;
    const uint16_t first = netState.udpPort;
    window.clear();
    app.FindDrives();
    const uint16_t port = static_cast<uint16_t>(first + 1);
    EXPECT_EQ(window.infoTexts(), std::vector<std::string>{ipText(port)});
    // Twenty calls are more than the twelve repeats, so the count below also proves that they stop
    // by themselves.
    for (int i = 0; i < 20; ++i) app.ClockMain();

    auto requests = requestsSoFar();
    ASSERT_EQ(requests.size(), 13u) << "the first request and twelve repeats";
    for (const auto& request : requests) {
        ASSERT_EQ(request.size(), 28u);
        // The port is at bytes 14 and 15, low byte first. Repeats must carry the new socket's port
        // too, or replies would go to the old one.
        EXPECT_EQ(request[14] | request[15] << 8, port);
    }
}

TEST_F(Discovery, AMatchingReplyStopsTheRepeats) {
    if (!listenAsBridge()) GTEST_SKIP() << "port 8991 is taken on " << loopback().bridgeText;
    app.FindDrives();
    app.ClockMain();
    auto reply = discoveryReply({});
    app.NetRecvDataDeal_Discovery(reply.data(), static_cast<int32_t>(reply.size()));
    ASSERT_EQ(window.of(kDiscoveryMsg).size(), 1u);
    for (int i = 0; i < 5; ++i) app.ClockMain();
    // One request came from FindDrives and one from the ClockMain before the reply; the five later
    // calls add none.
    EXPECT_EQ(requestsSoFar().size(), 2u);
}

TEST_F(Discovery, RepliesFromTheLocalAddressNeverReachDiscovery) {
    UdpPeer self, stranger;
    ASSERT_TRUE(self.bind(loopback().local, 0));
    ASSERT_TRUE(stranger.bind(loopback().stranger, 0));
    ReplyFields fields;
    fields.name = "from self";
    self.sendTo(loopback().local, netState.udpPort, discoveryReply(fields));
    fields.name = "from stranger";
    stranger.sendTo(loopback().local, netState.udpPort, discoveryReply(fields));

    // Waiting for both read events, and not just for the stranger's name, makes sure the first
    // datagram was really handled before its absence is judged.
    ASSERT_TRUE(pumpUntil([&] { return udpReadEvents() >= 2; }));
    EXPECT_EQ(discoveredNames(), std::vector<std::string>{"from stranger"});
    // A count of 0 shows that the reply was turned away by its sender, before the packet checks
    // that count drops.
    EXPECT_EQ(netState.discoveryDropped, 0u);
}

TEST_F(Discovery, TheLibrarysOwnBroadcastIsNotHandedToDiscovery) {
    ::setenv("NORVI_NET_BROADCAST", loopback().localText.c_str(), 1);
    restart();  // requests now go to the library's own address
    // Requests go to port 8991, so they come back to the library only when its own socket holds
    // that port.
    if (netState.udpPort != lanvoy::kDiscoveryPort) GTEST_SKIP() << "port 8991 is taken on " << loopback().localText;
    app.SendDiscoveryDataPack();
    // The read event must come first: without it, a count of 0 could simply mean that the request
    // had not arrived yet.
    ASSERT_TRUE(pumpUntil([&] { return udpReadEvents() >= 1; }));
    EXPECT_EQ(netState.discoveryDropped, 0u) << "own request reached discovery";

    // The same request from another address is handed over (and dropped for its size).
    UdpPeer stranger;
    ASSERT_TRUE(stranger.bind(loopback().stranger, 0));
    stranger.sendTo(loopback().local, netState.udpPort, std::vector<uint8_t>(28, 0));
    ASSERT_TRUE(pumpUntil([&] { return udpReadEvents() >= 2; }));
    EXPECT_EQ(netState.discoveryDropped, 1u);
    EXPECT_TRUE(window.of(kDiscoveryMsg).empty());
}

TEST_F(Discovery, ADatagramOf113BytesIsDroppedAndOneOf112Passed) {
    UdpPeer stranger;
    ASSERT_TRUE(stranger.bind(loopback().stranger, 0));
    ReplyFields fields;
    fields.name = "long";
    // discoveryReply seals at the size it is given, so both packets have a valid CRC and differ in
    // name and length only.
    stranger.sendTo(loopback().local, netState.udpPort, discoveryReply(fields, 113));
    fields.name = "right";
    stranger.sendTo(loopback().local, netState.udpPort, discoveryReply(fields, 112));
    ASSERT_TRUE(pumpUntil([&] { return udpReadEvents() >= 2; }));
    EXPECT_EQ(discoveredNames(), std::vector<std::string>{"right"});
    EXPECT_EQ(netState.discoveryDropped, 1u);
}

struct ReplyCase {
    const char* what;
    std::vector<uint8_t> packet;
    bool passed;
};

TEST_F(Discovery, RepliesOfAnotherSizeOrWithABadChecksumAreDropped) {
    auto good = discoveryReply({});
    auto badCrc = good;
    // Byte 50 lies inside the record, at its offset 34, and the CRC is left as it was.
    badCrc[50] ^= 0x40;
    auto noMagic = good;  // magic and length are not examined
    noMagic[0] = 0x00;
    noMagic[4] = 0x00;
    resealCrcOnly(noMagic);
    const ReplyCase cases[] = {
        {"112 bytes", good, true},
        {"magic and length zero", noMagic, true},
        {"113 bytes, valid crc", discoveryReply({}, 113), false},
        {"111 bytes, valid crc", discoveryReply({}, 111), false},
        {"bad crc", badCrc, false},
        {"12 bytes", discoveryReply({}, 12), false},
    };
    for (const ReplyCase& c : cases) {
        window.clear();
        app.NetRecvDataDeal_Discovery(c.packet.data(), static_cast<int32_t>(c.packet.size()));
        auto sent = window.of(kDiscoveryMsg);
        ASSERT_EQ(sent.size(), c.passed ? 1u : 0u) << c.what;
        if (!c.passed) continue;
        // Bytes 16 to 107 are the 92-byte record; the envelope around it is not passed on.
        EXPECT_EQ(sent[0].data, std::vector<uint8_t>(c.packet.begin() + 16, c.packet.begin() + 108)) << c.what;
        EXPECT_TRUE(sent[0].lParamIsDefinition) << c.what;
    }
    // This check relies on the last case above being a dropped one, which leaves the window empty.
    // A passing case added at the end would need a clear here.
    app.NetRecvDataDeal_Discovery(nullptr, 112);
    EXPECT_TRUE(window.of(kDiscoveryMsg).empty());
}

struct TagCase {
    const char* tag;
    const char* model;  // up to 12 characters; 12 leaves no terminator in the record
    bool match;
};

TEST_F(Discovery, TheModelTextMustStartWithTheTagInAnyCase) {
    // The model field is 12 bytes long and may be full, so the comparison has to stop by length
    // and not at a terminator. Letter case is ignored, but a tag further inside the model is no
    // match.
    const TagCase cases[] = {
        {"Zelk", "Zelk-NB1", true},
        {"Zelk", "zelk-nb1", true},
        {"Zelk", "ZELK", true},
        {"zElK", "Zelk", true},
        {"Zelk", "xZelk-NB1", false},
        {"Zelk", " Zelk", false},
        {"Zelk", "Zel", false},
        {"Zelk", "", false},
        {"Zelk", "ZelkZelkZelk", true},
        {"ZelkZelkZelkZ", "ZelkZelkZelk", false},  // the tag runs past the model field
        {"", "anything", true},
        {"", "", true},
        {"Zelk-52A", "Zelk-52B", false},
    };
    for (const TagCase& c : cases) {
        // Wipes what a longer tag from an earlier case would leave behind the new terminator.
        std::memset(netState.msgDef.DeviceTag, 0, sizeof netState.msgDef.DeviceTag);
        std::strcpy(netState.msgDef.DeviceTag, c.tag);
        ReplyFields fields;
        fields.model = c.model;
        auto reply = discoveryReply(fields);
        window.clear();
        app.NetRecvDataDeal_Discovery(reply.data(), 112);
        EXPECT_EQ(window.of(kDiscoveryMsg).size(), c.match ? 1u : 0u) << "tag \"" << c.tag << "\" model \"" << c.model << "\"";
    }
}

TEST_F(Discovery, AnUnterminatedTagIsReadOnlyToTheEndOfItsField) {
    // The field is filled to its last byte, so no terminator ends the tag. The twelve letters of
    // the model match as far as they go, but the tag runs on past them, so the reply must be
    // refused.
    std::memset(netState.msgDef.DeviceTag, 'A', sizeof netState.msgDef.DeviceTag);
    ReplyFields fields;
    fields.model = "AAAAAAAAAAAA";
    auto reply = discoveryReply(fields);
    app.NetRecvDataDeal_Discovery(reply.data(), 112);
    EXPECT_TRUE(window.of(kDiscoveryMsg).empty());
}

TEST_F(Discovery, BindRetriesEndAfterABoundedNumberOfPorts) {
    constexpr uint16_t base = 20000;
    std::vector<std::unique_ptr<UdpPeer>> taken;
    // Takes each port that one InitNetNet call will try. The counter moves before the bind, so the
    // first try is base + 1 and base itself may stay free. The vector keeps the peers alive, and
    // with them their hold on the ports.
    for (int i = 1; i <= lanvoy::kMaxBindTries; ++i) {
        taken.push_back(std::make_unique<UdpPeer>());
        if (!taken.back()->bind(loopback().local, static_cast<uint16_t>(base + i)))
            GTEST_SKIP() << "port " << base + i << " is taken";
    }
    netState.portCounter = base;
    window.clear();
    app.InitNetNet();
    EXPECT_LT(netState.udpSocket, 0);
    EXPECT_TRUE(window.of(kInfoMsg).empty());
    // One step per try: a failed call leaves the counter at the last port tried, so the next call
    // starts behind the taken range.
    EXPECT_EQ(netState.portCounter, base + lanvoy::kMaxBindTries);
    app.SendDiscoveryDataPack();  // without a socket: nothing to send, nothing breaks

    app.InitNetNet();  // the counter carries on past the taken ports
    EXPECT_GE(netState.udpSocket, 0);
    EXPECT_EQ(window.infoTexts(), std::vector<std::string>{ipText(base + lanvoy::kMaxBindTries + 1)});
}

TEST_F(Discovery, TheCounterSkipsPortZeroWhenItWraps) {
    // The next step would wrap 16 bits to 0, and binding port 0 asks the system for any free port,
    // which is why the counter has to go on to 1.
    netState.portCounter = 65535;
    app.InitNetNet();
    EXPECT_NE(netState.portCounter, 0);
    if (netState.udpSocket >= 0) {
        EXPECT_EQ(netState.udpPort, 1);  // privileged: bound only as root
    }
}

TEST_F(Discovery, WithoutALocalAddressNoSocketIsOpened) {
    ::setenv("NORVI_NET_LOCAL", "not-an-address", 1);
    restart();
    EXPECT_LT(netState.udpSocket, 0);
    EXPECT_TRUE(window.of(kInfoMsg).empty());
    // With no local address, neither the search nor its repeats may open a socket.
    app.FindDrives();
    app.ClockMain();
    EXPECT_LT(netState.udpSocket, 0);
}

TEST_F(Discovery, AnInvalidBroadcastSettingSendsNothing) {
    if (!listenAsBridge()) GTEST_SKIP() << "port 8991 is taken on " << loopback().bridgeText;
    ::setenv("NORVI_NET_BROADCAST", "255.255.255.255.1", 1);
    // The setting has five parts and is therefore no IPv4 address. The bridge was bound
    // beforehand, so a request sent to it anyway would be seen.
    restart();
    app.FindDrives();
    app.ClockMain();
    EXPECT_TRUE(requestsSoFar().empty());
}

}  // namespace
}  // namespace nettest
