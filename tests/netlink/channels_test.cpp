// The control and data channels: connecting and reconnecting, sends, the heartbeat and
// full reports, received control packets and the receive-rate text.

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridge_bytes.h"
#include "net_fixture.h"
#include "net_state.h"
#include "platform/async_socket.h"
#include "platform/event_loop.h"

namespace nettest {
namespace {

using lanvoy::netState;

// Drives the control and data channels from connecting to teardown against a bridge whose end of
// each connection the test holds. The results are judged from the messages the window recorded,
// the bytes that reached the bridge, and the shared netState. Connects finish in the event loop,
// so tests pump it until the bits of GetConnectSt appear. Where silence is expected, a marker sent
// afterwards bounds the read: whatever arrived before it was sent by the library, and an empty
// result means nothing was.
std::vector<uint8_t> bytesOf(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return {b, b + n};
}

std::vector<uint8_t> heartbeatBytes() {
    std::vector<uint8_t> packet(20, 0);
    packet[8] = 1;
    seal(packet);
    return packet;
}

class Channels : public NetFixture {
protected:
    std::vector<std::string> connectNetTexts() const {
        std::vector<std::string> texts;
        // rfind with position 0 can match only at the start, so it acts as a prefix test and other
        // info lines are passed over. The type travels in notifyParam, not in the text, and is
        // appended so that one comparison covers both.
        for (const Sent& s : window.of(kInfoMsg))
            if (s.text.rfind("ConnectNet:", 0) == 0) texts.push_back(s.text + " type " + std::to_string(s.notifyParam));
        return texts;
    }
    // What the bridge received on a connection up to a marker the test sent after it.
    std::vector<uint8_t> receivedUpTo(int conn, int32_t channel, const std::vector<uint8_t>& marker) {
        // The second argument is 0 so that a failed marker send does not start a reconnect. TCP
        // keeps the order, so bytes sent earlier on this channel arrive ahead of the marker.
        EXPECT_EQ(app.SendTcpDataToSocket(channel, 0, marker.data(), static_cast<int32_t>(marker.size())), 1);
        std::vector<uint8_t> bytes;
        // The size test has to come first: with fewer bytes than the marker has, bytes.end() -
        // marker.size() would point before the start of the buffer.
        while (bytes.size() < marker.size() || !std::equal(marker.begin(), marker.end(), bytes.end() - marker.size())) {
            // Reading single bytes stops exactly behind the marker, so later data stays in the
            // connection for the next call.
            auto more = readExactly(conn, 1);
            if (more.empty()) {
                ADD_FAILURE() << "marker never arrived";
                return bytes;
            }
            bytes.push_back(more[0]);
        }
        bytes.resize(bytes.size() - marker.size());
        return bytes;
    }
};

TEST_F(Channels, ConnectDeviceOpensBothChannelsToTheRecordsPorts) {
    connectBridge();
    // 0xB is 8 + 2 + 1: 1 stands for the control channel and 2 for the data channel. The 8 is
    // still there in 0xA, when control alone is down, and gone once both channels are closed.
    EXPECT_EQ(app.GetConnectSt(nullptr), 0xB);
    EXPECT_EQ(connectNetTexts(), std::vector<std::string>{"ConnectNet:0 type 1"});
    auto texts = window.infoTexts();
    // The texts are searched for one by one, so the test does not depend on which channel finishes
    // connecting first.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1>FD_CONNECT"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2>FD_CONNECT"), texts.end());
}

TEST_F(Channels, ReconnectModesTouchOnlyTheirChannel) {
    connectBridge();
    window.clear();
    const int oldData = netState.dataSocket;
    EXPECT_EQ(app.ReConnectDevice(1), 1);
    // Read before the loop is pumped, while the new connect is still pending: the control bit has
    // gone, 0xB to 0xA, and the unchanged socket number below shows that data was not reopened.
    EXPECT_EQ(app.GetConnectSt(nullptr), 0xA);
    EXPECT_EQ(netState.dataSocket, oldData);
    // The bridge keeps the new connections open: closing one would clear its bit again.
    int newControl = controlServer->accept();
    EXPECT_GE(newControl, 0);
    ASSERT_TRUE(pumpUntil([&] { return app.GetConnectSt(nullptr) == 0xB; }));

    EXPECT_EQ(app.ReConnectDevice(2), 1);
    // The mask leaves the two channel bits: control is up again, data is down until the loop
    // handles its connect.
    EXPECT_EQ(app.GetConnectSt(nullptr) & 3, 1);
    int newData = dataServer->accept();
    EXPECT_GE(newData, 0);
    ASSERT_TRUE(pumpUntil([&] { return app.GetConnectSt(nullptr) == 0xB; }));

    EXPECT_EQ(app.ReConnectDevice(5), 1);  // no such mode: only the info text
    EXPECT_EQ(app.GetConnectSt(nullptr), 0xB);

    // Mode -1 closes both channels and opens neither, so the status falls to 0 and both sockets
    // become negative.
    EXPECT_EQ(app.ReConnectDevice(-1), 1);
    EXPECT_EQ(app.GetConnectSt(nullptr), 0);
    EXPECT_LT(netState.ctrlSocket, 0);
    EXPECT_LT(netState.dataSocket, 0);
    EXPECT_EQ(connectNetTexts(), (std::vector<std::string>{"ConnectNet:1 type 1", "ConnectNet:2 type 1",
                                                           "ConnectNet:5 type 1", "ConnectNet:-1 type 1"}));
    // These two came straight from accept and were not stored in the fixture, so the test closes
    // them itself.
    closeFd(newControl);
    closeFd(newData);
}

TEST_F(Channels, SendsOnChannelsWithoutASocketReturnZero) {
    const uint8_t bytes[] = {1, 2, 3};
    // Before any ConnectNet the table is empty: no send and no reconnect.
    EXPECT_EQ(app.SendTcpDataToSocket(1, 1, bytes, 3), 0);
    EXPECT_EQ(app.DataSendBuf(bytes, 3), 0);

    connectBridge();
    window.clear();
    // The second argument asks for a reconnect on failure, but a number that names neither channel
    // must not start one. The reads below then check that the bytes did not leak onto channel 1 or
    // 2.
    for (int32_t channel : {0, 3, 4, -1, 100}) EXPECT_EQ(app.SendTcpDataToSocket(channel, 1, bytes, 3), 0) << channel;
    EXPECT_TRUE(connectNetTexts().empty());
    EXPECT_TRUE(receivedUpTo(dataConn, 2, {'M'}).empty());
    EXPECT_TRUE(receivedUpTo(controlConn, 1, {'M'}).empty());
}

TEST_F(Channels, DataSendBufAndTheTestPacketReachTheDataChannel) {
    connectBridge();
    const std::vector<uint8_t> request = {0xFF, 0x05, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(app.DataSendBuf(request.data(), 6), 1);
    EXPECT_EQ(readExactly(dataConn, 6), request);

    // Byte 4 holds the length 20, and the last four bytes are room for the CRC. resealCrcOnly
    // fills just those, so the head stays as spelled out here.
    std::vector<uint8_t> test = {0x05, 0x02, 0x18, 0x20, 20, 0, 0, 0, 'T', 'E', 'S', 'T', 1, 0, 1, 0, 0, 0, 0, 0};
    resealCrcOnly(test);
    EXPECT_EQ(app.DataSendDebug(), 1);
    EXPECT_EQ(readExactly(dataConn, 20), test);
}

TEST_F(Channels, AFullReportSuppressesTheNextTwoHeartbeats) {
    connectBridge();
    USERINFCTR_REPORT_STRUCT report{};
    report.BaudRate = 2000000;
    report.IoWord = 0x0099;
    EXPECT_EQ(app.CtrSendPackTypeAll(&report), 1);
    // The report buys two silent calls. These use them up, so the call after the first marker
    // sends again.
    app.CtrAutoHeart();
    app.CtrAutoHeart();
    // A four-byte marker is far less likely than a single byte to turn up by chance inside the
    // report or its CRC, which would end the read early.
    auto afterTwo = receivedUpTo(controlConn, 1, {'M', 'A', 'R', 'K'});
    app.CtrAutoHeart();
    auto afterThird = receivedUpTo(controlConn, 1, {'M', 'A', 'R', 'K'});

    std::vector<uint8_t> full(32, 0);
    // Byte 8 tells the two packets apart: 0xF0 in a full report, 1 in a heartbeat.
    full[8] = 0xF0;
    putLe32(full, 12, 2000000);
    full[24] = 0x99;
    seal(full);
    EXPECT_EQ(afterTwo, full) << "only the report, no heartbeat";
    EXPECT_EQ(afterThird, heartbeatBytes());
    EXPECT_EQ(bytesOf(&report, 32), full) << "the envelope is built in the caller's report";
}

TEST_F(Channels, HeartbeatsGoOnlyToAConnectedControlChannel) {
    connectBridge();
    app.CtrAutoHeart();
    EXPECT_EQ(receivedUpTo(controlConn, 1, {'M'}), heartbeatBytes());
    // The library now believes the channel closed (its socket is in fact still open).
    app.OnMessage(kCtrlMsg, static_cast<platform::WParam>(netState.ctrlSocket), platform::kFdClose);
    app.CtrAutoHeart();
    EXPECT_TRUE(receivedUpTo(controlConn, 1, {'M'}).empty());
}

struct FormatCase {
    uint16_t in, out;
};

TEST_F(Channels, BaudUartKeepsTheHighBitsOfTheFormatWordAndSets8N1) {
    connectBridge();
    // Each out is (in AND 0xFE00) OR 0x00A7, so bits 9 to 15 survive. For 0x1358 that gives 0x1200
    // and then 0x12A7; 0x01FF becomes 0x00A7 because bit 8 is dropped too.
    const FormatCase cases[] = {
        {0x0000, 0x00A7}, {0xFFFF, 0xFEA7}, {0x1358, 0x12A7}, {0xFE00, 0xFEA7}, {0x01FF, 0x00A7}, {0x8155, 0x80A7},
    };
    for (const FormatCase& c : cases) {
        USERINFCTR_REPORT_STRUCT report{};
        report.BaudRate = 115200;
        report.Format = c.in;
        report.IoWord = 0x1234;
        // A fill other than zero shows that the reserved bytes go out as the caller left them.
        std::memset(report.Reserved18, 0x5C, sizeof report.Reserved18);
        // Copied before the call, because the call changes the format word in the caller's own
        // report.
        std::vector<uint8_t> expected = bytesOf(&report, 32);
        expected[8] = 0xF0;
        expected[16] = static_cast<uint8_t>(c.out);
        expected[17] = static_cast<uint8_t>(c.out >> 8);
        seal(expected);

        EXPECT_EQ(app.CtrSendBaudUart_N_8_1(&report), 1);
        EXPECT_EQ(report.Format, c.out);
        EXPECT_EQ(readExactly(controlConn, 32), expected) << std::hex << c.in;
        // Still 2 after the sixth report: each one sets the hold-off anew and does not add to it.
        EXPECT_EQ(netState.heartbeatHoldOff, 2);
    }
}

TEST_F(Channels, AFailedSendReconnectsItsChannel) {
    connectBridge();
    window.clear();
    closeWithReset(dataConn);
    dataConn = -1;
    // The reset must have reached this socket before the send. Otherwise the kernel could still
    // accept the bytes, the send would succeed and no reconnect would follow.
    pollfd p{netState.dataSocket, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1) << "the reset never arrived";

    const uint8_t request[] = {0xFF, 0x05, 1, 2, 3, 4};
    EXPECT_EQ(app.DataSendBuf(request, 6), 0);
    EXPECT_EQ(connectNetTexts(), std::vector<std::string>{"ConnectNet:2 type 1"});
    dataConn = dataServer->accept();
    ASSERT_GE(dataConn, 0) << "the data channel was not connected again";
    ASSERT_TRUE(pumpUntil([&] { return app.GetConnectSt(nullptr) & 2; }));
    EXPECT_EQ(app.DataSendBuf(request, 6), 1);
    EXPECT_EQ(readExactly(dataConn, 6), std::vector<uint8_t>(request, request + 6)) << "the data is not resent";
}

TEST_F(Channels, AFailedSendWithoutReconnectLeavesTheChannel) {
    connectBridge();
    app.ReConnectDevice(-1);
    window.clear();
    const uint8_t request[] = {1};
    // The second argument decides what follows a failed send: with 0 the channel stays closed,
    // with 1 ConnectNet is started for it. The result is 0 in both cases.
    EXPECT_EQ(app.SendTcpDataToSocket(2, 0, request, 1), 0);
    EXPECT_TRUE(connectNetTexts().empty());
    EXPECT_EQ(app.SendTcpDataToSocket(1, 1, request, 1), 0);
    EXPECT_EQ(connectNetTexts(), std::vector<std::string>{"ConnectNet:1 type 1"});
}

struct ControlCase {
    const char* what;
    std::vector<uint8_t> packet;
    bool passed;
};

TEST_F(Channels, ControlPacketsOtherThanValid32ByteReportsAreDropped) {
    auto good = controlReport(115200, 0x00A7, 0x0099);
    auto badCrc = good;
    // Byte 13 is part of the bit rate; the packet is not sealed again, so the stored CRC no longer
    // fits.
    badCrc[13] ^= 0x01;
    std::vector<uint8_t> longer(33, 0), shorter(31, 0), tiny(12, 0), heartbeat = heartbeatBytes();
    // Sealing gives these packets a valid CRC, which leaves their length as the reason for the
    // drop.
    seal(longer);
    seal(shorter);
    seal(tiny);
    const ControlCase cases[] = {
        {"valid report", good, true},
        {"bad crc", badCrc, false},
        {"33 bytes", longer, false},
        {"31 bytes", shorter, false},
        {"12 bytes", tiny, false},
        {"a heartbeat", heartbeat, false},
        {"4 bytes", {1, 2, 3, 4}, false},
    };
    for (const ControlCase& c : cases) {
        window.clear();
        // The counter runs on from case to case, so each one is measured against the value just
        // before its call.
        const uint32_t dropped = netState.controlDropped;
        app.NetRecvDataDeal_Ctr(c.packet.data(), static_cast<int32_t>(c.packet.size()));
        auto sent = window.of(kControlReportMsg);
        ASSERT_EQ(sent.size(), c.passed ? 1u : 0u) << c.what;
        EXPECT_EQ(netState.controlDropped, dropped + (c.passed ? 0 : 1)) << c.what;
        if (c.passed) {
            // The whole packet is handed on, envelope included, unlike a discovery reply, of which
            // just the record is passed.
            EXPECT_EQ(sent[0].data, c.packet) << c.what;
        }
    }
}

TEST_F(Channels, TheRateTextCountsFromInitOrTheTestPacket) {
    std::vector<uint8_t> bytes(250, 0x55);
    window.clear();
    app.NetRecvDataDeal_Data(bytes.data(), 10);  // no time has passed since Init: rate 0
    loop.clock().advance(500);
    app.NetRecvDataDeal_Data(bytes.data(), 90);
    loop.clock().advance(500);
    app.NetRecvDataDeal_Data(bytes.data(), 150);
    // The numbers are packet size, total and rate. 100 bytes after 500 ms give 200 B/S, and 250
    // bytes after 1000 ms give 250 B/S.
    EXPECT_EQ(window.infoTexts(), (std::vector<std::string>{"R[10 10 0 B/S]", "R[90 100 200 B/S]", "R[150 250 250 B/S]"}));
    auto data = window.of(kDataMsg);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[1].notifyParam, 90);
    EXPECT_EQ(data[1].data, std::vector<uint8_t>(90, 0x55));

    app.DataSendDebug();  // no channel: not sent, but the count starts again
    loop.clock().advance(250);
    window.clear();
    app.NetRecvDataDeal_Data(bytes.data(), 50);
    // 50 bytes in 250 ms are 200 B/S; a total of 50 and not 300 shows that the count was reset.
    EXPECT_EQ(window.infoTexts(), std::vector<std::string>{"R[50 50 200 B/S]"});
}

TEST_F(Channels, DeInitKillsTheNetworkTimerAndClosesEverything) {
    connectBridge();
    platform::setTimer(&window, kNetTimerId, 5);
    // A second timer with the same period is the control: it has to outlive DeInit, which may kill
    // the network timer alone.
    platform::setTimer(&window, 12, 5);
    app.DeInit();
    window.clear();
    loop.advance(20);
    std::vector<int32_t> fired;
    for (const Sent& s : window.of(platform::kTimerMessage)) fired.push_back(s.notifyParam);
    // A 5 ms period fires four times in 20 ms. A surviving network timer would put its own id
    // among these.
    EXPECT_EQ(fired, (std::vector<int32_t>{12, 12, 12, 12}));
    EXPECT_EQ(app.GetConnectSt(nullptr), 0);
    EXPECT_LT(netState.ctrlSocket, 0);
    EXPECT_LT(netState.dataSocket, 0);
    EXPECT_LT(netState.udpSocket, 0);
    EXPECT_TRUE(readExactly(dataConn, 1).empty()) << "the bridge sees the channel end";
}

}  // namespace
}  // namespace nettest
