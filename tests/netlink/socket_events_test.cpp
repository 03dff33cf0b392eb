// Socket events as the main window hands them to the library: which messages are
// claimed, what connect and close events do, and what reads pass upwards.

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bridge_bytes.h"
#include "net_fixture.h"
#include "net_state.h"
#include "platform/async_socket.h"

namespace nettest {
namespace {

using lanvoy::netState;
using platform::makeSelectReply;

class SocketEvents : public NetFixture {
protected:
    // Compares only the event part of lParam, so an event that carries an error, such as a refused
    // connect, is counted too.
    size_t events(int32_t message, long event) const {
        size_t n = 0;
        for (auto& [m, lParam] : window.socketEvents) n += m == static_cast<uint32_t>(message) && platform::selectEvent(lParam) == event;
        return n;
    }
};

// Calls OnMessage directly, without the loop. The unclaimed numbers include 1124 and 1128, the
// direct neighbours of the claimed range 1125 to 1127. The final status of 0 shows that a connect
// event under a foreign number sets no channel bit.
TEST_F(SocketEvents, OnlyTheThreeSocketMessagesAreClaimed) {
    const struct {
        uint32_t message;
        platform::LParam lParam;
        int32_t claimed;
    } cases[] = {
        {kUdpMsg, 2, 1},          // unknown event: claimed, nothing done
        {kCtrlMsg, 0, 1},
        {kDataMsgSock, 64, 1},
        {1124, platform::kFdConnect, 0},
        {kDiscoveryMsg, platform::kFdConnect, 0},
        {kInfoMsg, platform::kFdRead, 0},
        {0, platform::kFdRead, 0},
    };
    for (const auto& c : cases) {
        window.clear();
        EXPECT_EQ(app.OnMessage(c.message, 0, c.lParam), c.claimed) << c.message;
        EXPECT_TRUE(window.sent.empty()) << c.message;
    }
    EXPECT_EQ(app.GetConnectSt(nullptr), 0);
}

// One row of the table below: the status put in place before the event, and the status and info
// texts expected after it. Empty texts mean that no info message may be sent.
struct EventCase {
    const char* what;
    uint32_t message;
    platform::LParam lParam;
    int32_t statusBefore, statusAfter;
    std::vector<std::string> texts;  // all of type 1
};

// Control owns bit 1 and data bit 2, and the 8 is left alone throughout. A data connect turns 9
// into 9 + 2 = 11, and a control close turns 11 into 10. Discovery events are announced but change
// no bit. An event with an error, or two events in one code, changes nothing and is not announced.
TEST_F(SocketEvents, ConnectAndCloseEventsSetAndClearTheChannelsBits) {
    const int refused = 111, reset = 104;
    const EventCase cases[] = {
        {"control connect", kCtrlMsg, platform::kFdConnect, 8, 9, {"1>FD_CONNECT"}},
        {"data connect", kDataMsgSock, platform::kFdConnect, 9, 11, {"2>FD_CONNECT"}},
        {"control close", kCtrlMsg, platform::kFdClose, 11, 10, {"1>FD_CLOSE"}},
        {"data close", kDataMsgSock, platform::kFdClose, 11, 9, {"2>FD_CLOSE"}},
        {"discovery connect", kUdpMsg, platform::kFdConnect, 8, 8, {"0>FD_CONNECT"}},
        {"discovery close", kUdpMsg, platform::kFdClose, 11, 11, {"0>FD_CLOSE"}},
        {"refused control connect", kCtrlMsg, makeSelectReply(platform::kFdConnect, refused), 8, 8, {}},
        {"refused data connect", kDataMsgSock, makeSelectReply(platform::kFdConnect, refused), 8, 8, {}},
        {"control close with reset", kCtrlMsg, makeSelectReply(platform::kFdClose, reset), 11, 11, {}},
        {"read with an error", kDataMsgSock, makeSelectReply(platform::kFdRead, 5), 11, 11, {}},
        {"connect and close at once", kCtrlMsg, platform::kFdConnect | platform::kFdClose, 8, 8, {}},
    };
    for (const EventCase& c : cases) {
        // Writing the status directly makes each row independent of the one before it.
        netState.connectStatus = c.statusBefore;
        window.clear();
        EXPECT_EQ(app.OnMessage(c.message, 0, c.lParam), 1) << c.what;
        EXPECT_EQ(app.GetConnectSt(nullptr), c.statusAfter) << c.what;
        EXPECT_EQ(window.infoTexts(), c.texts) << c.what;
        for (const Sent& s : window.of(kInfoMsg)) {
            EXPECT_EQ(s.notifyParam, 1) << c.what;
            EXPECT_TRUE(s.lParamIsDefinition) << c.what;
        }
    }
}

TEST_F(SocketEvents, ARefusedConnectShowsOnlyAsAMissingConnectEvent) {
    uint16_t closedPort;
    {
        // The listener lives just long enough to learn a port number; once it is destroyed,
        // connects to that port are refused.
        TcpListener gone(loopback().bridge);
        closedPort = gone.port();
    }
    NET_DISCOVERY_RET_DATA_STRUCT device = bridgeRecord();
    device.ControlPort = device.DataPort = closedPort;
    app.ConnectDevice(&device);
    // Whatever ConnectDevice itself sent is dropped here, so the empty text list below speaks only
    // of the refused connects.
    window.clear();
    ASSERT_TRUE(pumpUntil([&] { return events(kCtrlMsg, platform::kFdConnect) && events(kDataMsgSock, platform::kFdConnect); }));
    // 8 is the status with neither channel bit set.
    EXPECT_EQ(app.GetConnectSt(nullptr), 8);
    EXPECT_TRUE(window.infoTexts().empty());
}

TEST_F(SocketEvents, AReadEventNamingAnotherDescriptorReadsNothing) {
    connectBridge();
    // The pipe stands in for a descriptor that is not the library's data socket. The event is
    // still claimed, but the three bytes must remain in the pipe.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::write(pipeEnds[1], "xyz", 3), 3);
    window.clear();
    EXPECT_EQ(app.OnMessage(kDataMsgSock, static_cast<platform::WParam>(pipeEnds[0]), platform::kFdRead), 1);
    EXPECT_TRUE(window.sent.empty());
    char left[4];
    EXPECT_EQ(::read(pipeEnds[0], left, sizeof left), 3) << "the pipe was read";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST_F(SocketEvents, DataChannelBytesArePassedUpWithTheirCount) {
    connectBridge();
    window.clear();
    writeAll(dataConn, {0xFF, 0x05, 0x01, 0x02, 0x03});
    ASSERT_TRUE(pumpUntil([&] { return !window.of(kDataMsg).empty(); }));
    // pumpUntil returns without another step once its condition holds, so this is still the tick
    // in which the bytes were reported and can be used to work out the expected rate.
    const uint32_t elapsed = loop.now();  // the library started at tick 0

    auto data = window.of(kDataMsg);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].notifyParam, 5);
    EXPECT_EQ(data[0].data, (std::vector<uint8_t>{0xFF, 0x05, 0x01, 0x02, 0x03}));
    EXPECT_TRUE(data[0].lParamIsDefinition);
    auto info = window.of(kInfoMsg);
    ASSERT_EQ(info.size(), 1u);
    // Bytes / (ms * 0.001), in double and truncated.
    EXPECT_EQ(info[0].text, "R[5 5 " + std::to_string(static_cast<int>(5 / (elapsed * 0.001))) + " B/S]");
    // Read reports carry type 0, unlike the connect and close texts, which carry type 1.
    EXPECT_EQ(info[0].notifyParam, 0);
}

TEST_F(SocketEvents, LargeBatchesArriveInReadsOfAtMost60000Bytes) {
    connectBridge();
    std::vector<uint8_t> stream(130000);
    // The i / 256 term makes neighbouring 256-byte blocks differ: stream[0] is 0 and stream[256]
    // is 1. Lost or swapped pieces therefore show up in the comparison.
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i * 7 + i / 256);
    window.clear();
    // Written as the socket takes it, while the library reads: a blocking write of it all
    // could wait for a reader that only runs when the loop is stepped.
    size_t written = 0;
    std::vector<uint8_t> received;
    ASSERT_TRUE(pumpUntil([&] {
        if (written < stream.size()) {
            ssize_t n = ::send(dataConn, stream.data() + written, stream.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) written += static_cast<size_t>(n);
        }
        // The condition runs many times and the window keeps all messages, so the bytes are
        // gathered afresh each time instead of being appended twice.
        received.clear();
        for (const Sent& s : window.of(kDataMsg)) received.insert(received.end(), s.data.begin(), s.data.end());
        return received.size() >= stream.size();
    }));
    EXPECT_EQ(received, stream);
    for (const Sent& s : window.of(kDataMsg)) EXPECT_LE(s.notifyParam, 60000);
    // 130,000 bytes at no more than 60,000 a read need at least three reads.
    EXPECT_GE(window.of(kDataMsg).size(), 3u);
    EXPECT_EQ(app.GetConnectSt(nullptr) & 2, 2);
    EXPECT_EQ(window.infoTexts().back().rfind("R[", 0), 0u);
    // No single read can be this large, so the number is the running total, not the size of the
    // last read.
    EXPECT_NE(window.infoTexts().back().find(" 130000 "), std::string::npos);
}

TEST_F(SocketEvents, ADatagramOfTheWholeBufferSizeIsReadAndTerminatedInside) {
    UdpPeer stranger;
    ASSERT_TRUE(stranger.bind(loopback().stranger, 0));
    // Both sizes are below the 65,507-byte limit of a UDP payload, so each is sent as one
    // datagram. Neither is a valid discovery answer: both must be counted as dropped and nothing
    // passed up.
    stranger.sendTo(loopback().local, netState.udpPort, std::vector<uint8_t>(60000, 0x41));
    stranger.sendTo(loopback().local, netState.udpPort, std::vector<uint8_t>(65000, 0x42));  // cut to 60,000
    ASSERT_TRUE(pumpUntil([&] { return events(kUdpMsg, platform::kFdRead) >= 2; }));
    EXPECT_EQ(netState.discoveryDropped, 2u);
    EXPECT_TRUE(window.of(kDiscoveryMsg).empty());
}

TEST_F(SocketEvents, AControlReportFromTheBridgeIsPassedUp) {
    connectBridge();
    auto report = controlReport(115200, 0x00A7, 0x0099);
    window.clear();
    writeAll(controlConn, report);
    ASSERT_TRUE(pumpUntil([&] { return !window.of(kControlReportMsg).empty(); }));
    // The window copies 32 bytes of a control report, so equality also fixes the report's length.
    EXPECT_EQ(window.of(kControlReportMsg)[0].data, report);
    EXPECT_TRUE(window.of(kControlReportMsg)[0].lParamIsDefinition);
}

TEST_F(SocketEvents, AnOrderlyCloseByTheBridgeClearsTheDataBit) {
    connectBridge();
    window.clear();
    // closeFd also sets dataConn to -1, which keeps TearDown from closing the number again.
    closeFd(dataConn);
    ASSERT_TRUE(pumpUntil([&] { return !(app.GetConnectSt(nullptr) & 2); }));
    // 11 without the data bit is 9: the control channel stays connected.
    EXPECT_EQ(app.GetConnectSt(nullptr), 9);
    EXPECT_EQ(window.infoTexts(), std::vector<std::string>{"2>FD_CLOSE"});
}

}  // namespace
}  // namespace nettest
