/*
 * Turns socket messages into reads, status changes and info texts. onSocketMessage() maps the
 * message number to a channel, then the event code picks onRead() or onConnectionChange().
 * Received bytes go to the handler of their channel, while connection events update the shared
 * connectStatus and notify the main window.
 */
#include "socket_events.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "channels.h"
#include "discovery.h"
#include "net_state.h"
#include "notify.h"
#include "platform/async_socket.h"

namespace lanvoy {
namespace {

constexpr int kDiscoveryChannel = 0;

int channelOf(uint32_t message) {
    const DATA_CONNECT_MSG_DEF_STRUCT& def = netState.msgDef;
    if (message == static_cast<uint32_t>(def.UdpSocketMsg)) return kDiscoveryChannel;
    if (message == static_cast<uint32_t>(def.CtrlSocketMsg)) return kControlChannel;
    if (message == static_cast<uint32_t>(def.DataSocketMsg)) return kDataChannel;
    return -1;
}

int socketOf(int channel) {
    switch (channel) {
    case kDiscoveryChannel: return netState.udpSocket;
    case kControlChannel: return netState.ctrlSocket;
    default: return netState.dataSocket;
    }
}

void onRead(int channel, platform::WParam wParam) {
    // Only the channel's own socket is read: wParam comes with the message and could
    // name any descriptor of the process.
    const int socket = socketOf(channel);
    if (socket < 0 || wParam != static_cast<platform::WParam>(socket)) return;

    // The extra byte leaves room for the terminator: a full read of 60000 bytes puts it at index
    // 60000. The size passed on does not count it.
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kReceiveBufferSize + 1);
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    ssize_t count = channel == kDiscoveryChannel
                        ? ::recvfrom(socket, buffer.get(), kReceiveBufferSize, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&sender), &senderLength)
                        : ::recv(socket, buffer.get(), kReceiveBufferSize, MSG_DONTWAIT);
    // Zero means a closed stream or an empty datagram, and a negative count includes a read that
    // would have blocked; neither reaches a handler.
    if (count <= 0) return;
    buffer[static_cast<size_t>(count)] = 0;

    const auto* bytes = buffer.get();
    const auto size = static_cast<int32_t>(count);
    if (channel == kControlChannel) {
        NetRecvDataDeal_Ctr(bytes, size);
    } else if (channel == kDataChannel) {
        NetRecvDataDeal_Data(bytes, size);
    } else if (senderLength >= sizeof sender && sender.sin_family == AF_INET &&
               sender.sin_addr.s_addr != netState.localAddress) {
        // The library hears its own broadcasts: those never reach discovery.
        NetRecvDataDeal_Discovery(bytes, size);
    }
}

void onConnectionChange(int channel, bool up) {
    // The discovery channel gets no bit, so its events leave connectStatus alone but still send
    // the info text. Control and data together make 3, and closing control leaves 2.
    const int32_t bit = channel == kControlChannel ? kControlUp : channel == kDataChannel ? kDataUp : 0;
    if (up)
        netState.connectStatus |= bit;
    else
        netState.connectStatus &= ~bit;
    sendInfo(kInfoConnection, up ? "%d>FD_CONNECT" : "%d>FD_CLOSE", channel);
}

}  // namespace

// Returns 1 even for ignored events. A connect that fails with error 111 arrives as 111 * 65536 +
// 16 = 7274512, so no status bit is set.
int32_t onSocketMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    const int channel = channelOf(message);
    if (channel < 0) return 0;
    // Compared whole: an event with an error code in its high word matches none.
    switch (lParam) {
    case platform::kFdRead: onRead(channel, wParam); break;
    case platform::kFdConnect: onConnectionChange(channel, true); break;
    case platform::kFdClose: onConnectionChange(channel, false); break;
    default: break;
    }
    return 1;
}

}  // namespace lanvoy
