/*
 * Runs both TCP channels over the shared netState: ConnectNet replaces or closes sockets, sending
 * goes through SendTcpDataToSocket, and received bytes are passed to the main window. Connecting
 * does not wait, so a return value of 1 from ConnectNet says nothing about success; the outcome
 * arrives later as a socket event. ConnectNet also fills the channel table, and a send on a
 * channel without an entry there returns 0.
 */
#include "channels.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <span>

#include "bridge_packets.h"
#include "envelope.h"
#include "net_state.h"
#include "notify.h"
#include "platform/async_socket.h"
#include "platform/clock.h"
#include "receive_rate.h"

namespace lanvoy {
namespace {

uint32_t deviceAddress(const NET_DISCOVERY_RET_DATA_STRUCT& device) {
    uint32_t address;
    std::memcpy(&address, device.Ip, sizeof address);  // first octet first: network order
    return address;
}

void connectControl(const NET_DISCOVERY_RET_DATA_STRUCT& device) {
    ConnectServerTcp(&netState.ctrlSocket, deviceAddress(device), device.ControlPort,
                     static_cast<uint32_t>(netState.msgDef.CtrlSocketMsg));
}

void connectData(const NET_DISCOVERY_RET_DATA_STRUCT& device) {
    ConnectServerTcp(&netState.dataSocket, deviceAddress(device), device.DataPort,
                     static_cast<uint32_t>(netState.msgDef.DataSocketMsg));
}

void closeChannel(int* socket) {
    // The -1 written afterwards marks the channel as closed, so a second call cannot close a
    // descriptor number that has since been given to something else.
    if (*socket >= 0) platform::closeSocket(*socket);
    *socket = -1;
}

}  // namespace

int32_t ConnectDevice(const NET_DISCOVERY_RET_DATA_STRUCT* device) {
    if (!device) return 0;
    // Only this copy is used when a failed send reconnects. A device handed straight to ConnectNet
    // serves that one call and is not remembered.
    netState.device = *device;
    return ConnectNet(0, &netState.device);
}

int32_t ReConnectDevice(int32_t mode) { return ConnectNet(mode, &netState.device); }

int32_t ConnectNet(int32_t mode, const NET_DISCOVERY_RET_DATA_STRUCT* device) {
    const NET_DISCOVERY_RET_DATA_STRUCT& to = device ? *device : netState.device;
    netState.channels[kControlChannel] = &netState.ctrlSocket;
    netState.channels[kDataChannel] = &netState.dataSocket;
    switch (mode) {
    case 0:
        // Clears bits 0 to 2 and sets the both-channels bit: a status of 3, both up, becomes 8.
        // Modes 1 and 2 clear just their own bit, so the other channel carries on.
        netState.connectStatus = (netState.connectStatus & ~7) | kBothConnected;
        connectControl(to);
        connectData(to);
        break;
    case 1:
        netState.connectStatus &= ~kControlUp;
        connectControl(to);
        break;
    case 2:
        netState.connectStatus &= ~kDataUp;
        connectData(to);
        break;
    case -1:
        netState.connectStatus &= ~0xF;
        closeChannel(&netState.ctrlSocket);
        closeChannel(&netState.dataSocket);
        break;
    default:
        break;
    }
    // Sent for an unknown mode as well, although that opens and closes nothing.
    sendInfo(kInfoConnection, "ConnectNet:%d", mode);
    return 1;
}

void ConnectServerTcp(int* socket, uint32_t address, uint16_t port, uint32_t message) {
    if (!socket) return;
    closeChannel(socket);
    int created = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // *socket then stays at the -1 that closeChannel wrote.
    if (created < 0) return;
    *socket = created;
    // Registered before connect, so that the connect event already has a receiver.
    platform::asyncSelect(created, mainWindow(), message, platform::kFdRead | platform::kFdConnect | platform::kFdClose);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    // The outcome arrives as a connect event (with an error code when it failed).
    ::connect(created, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

int32_t SendTcpDataToSocket(int32_t channel, int32_t reconnect, const uint8_t* bytes, int32_t count) {
    if (channel < 0 || channel >= kChannelCount || !netState.channels[channel]) return 0;
    if (count < 0 || (count > 0 && !bytes)) return 0;
    // One call; a partial send counts as sent, as only a failing call means a dead channel.
    if (::send(*netState.channels[channel], bytes, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0)
        return 1;
    // Channel numbers 1 and 2 are also ConnectNet's modes, so only the failed channel is replaced.
    // A closed channel holds -1, on which send fails, so this path reopens it too. The bytes are
    // not sent again; the caller sees 0.
    if (reconnect) ConnectNet(channel, &netState.device);
    return 0;
}

int32_t DataSendBuf(const uint8_t* bytes, int32_t count) { return SendTcpDataToSocket(kDataChannel, 1, bytes, count); }

int32_t DataSendDebug() {
    auto packet = buildTestPacket();
    int32_t sent = SendTcpDataToSocket(kDataChannel, 1, packet.data(), static_cast<int32_t>(packet.size()));
    // Reset even when the send failed: the next rate text counts bytes and time from here.
    netState.byteTotal = 0;
    netState.rateStart = platform::tickCount();
    return sent;
}

void CtrAutoHeart() {
    // Counted down before the status is looked at, so the hold-off runs out even while the channel
    // is down. After a full report two calls are skipped and the third sends; at 900 ms a call
    // that is 1.8 to 2.7 s later.
    if (netState.heartbeatHoldOff != 0) {
        --netState.heartbeatHoldOff;
        return;
    }
    if (!(netState.connectStatus & kControlUp)) return;
    auto heartbeat = buildHeartbeat();
    SendTcpDataToSocket(kControlChannel, 1, heartbeat.data(), static_cast<int32_t>(heartbeat.size()));
}

int32_t CtrSendPackTypeAll(USERINFCTR_REPORT_STRUCT* report) {
    if (!report) return 0;
    netState.heartbeatHoldOff = kHeartbeatHoldOff;
    // Set before buildEnvelope, whose checksum covers it. The caller's own report is changed, not
    // a copy.
    report->PacketType = kFullReportType;
    auto* bytes = reinterpret_cast<uint8_t*>(report);
    buildEnvelope(std::span(bytes, sizeof *report));
    return SendTcpDataToSocket(kControlChannel, 1, bytes, static_cast<int32_t>(sizeof *report));
}

int32_t CtrSendBaudUart_N_8_1(USERINFCTR_REPORT_STRUCT* report) {
    if (!report) return 0;
    // Keeps the upper seven bits and replaces the lower nine: 0x1F03 becomes 0x1E00 | 0x0A7 =
    // 0x1EA7.
    report->Format = static_cast<uint16_t>((report->Format & 0xFE00) | kFormat_N_8_1);
    return CtrSendPackTypeAll(report);
}

void NetRecvDataDeal_Ctr(const uint8_t* bytes, int32_t count) {
    // The length is tested before the span is made, so the checksum never reads past the received
    // bytes.
    if (!bytes || count != static_cast<int32_t>(kControlReportSize) ||
        !checkEnvelope(std::span(bytes, kControlReportSize))) {
        ++netState.controlDropped;
        return;
    }
    USERINFCTR_REPORT_STRUCT report;  // aligned for the receiver
    std::memcpy(&report, bytes, sizeof report);
    // The receiver gets the address of a local, good only until this function returns.
    notifyMain(netState.msgDef.ControlReportMsg, &report);
}

void NetRecvDataDeal_Data(const uint8_t* bytes, int32_t count) {
    if (!bytes || count <= 0) return;
    // Set before the notification that carries it. Info notifications reuse the field for their
    // type, so the rate text has to come after the data.
    netState.msgDef.NotifyParam = count;
    notifyMain(netState.msgDef.DataMsg, bytes);
    netState.byteTotal += static_cast<uint32_t>(count);
    // Elapsed time modulo 2^32, so a wrap of the tick count does not turn the rate negative.
    int32_t rate = receiveRate(netState.byteTotal, platform::tickCount() - netState.rateStart);
    sendInfo(kInfoPlain, "R[%d %d %d B/S]", count, static_cast<int32_t>(netState.byteTotal), rate);
}

}  // namespace lanvoy
