#include "discovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <span>

#include "bridge_packets.h"
#include "envelope.h"
#include "net_settings.h"
#include "net_state.h"
#include "notify.h"
#include "platform/async_socket.h"

namespace lanvoy {
namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

sockaddr_in ipv4(uint32_t address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(port);
    return result;
}

// The next value of the port counter that names a port: 0 would let the system choose.
uint16_t nextPort() {
    if (++netState.portCounter == 0) ++netState.portCounter;
    return netState.portCounter;
}

// Binds a new UDP socket on the next free local port; -1 after kMaxBindTries refusals.
int bindNextPort(uint32_t address) {
    for (int attempt = 0; attempt < kMaxBindTries; ++attempt) {
        int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (socket < 0) return -1;  // out of descriptors: no further port would help
        uint16_t port = nextPort();
        sockaddr_in local = ipv4(address, port);
        if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
            netState.udpPort = port;
            return socket;
        }
        platform::closeSocket(socket);
    }
    return -1;
}

}  // namespace

void FindDrives() { FindDrivesStart(); }

void FindDrivesStart() {
    InitNetNet();
    SendDiscoveryDataPack();
    netState.discoveryRepeats = kDiscoveryRepeats;
}

void closeDiscoverySocket() {
    if (netState.udpSocket >= 0) platform::closeSocket(netState.udpSocket);
    netState.udpSocket = -1;
    netState.udpPort = 0;
}

void InitNetNet() {
    closeDiscoverySocket();
    std::optional<uint32_t> address = localAddress();
    if (!address) return;  // no local address: there is nothing to bind
    netState.localAddress = *address;
    netState.udpSocket = bindNextPort(*address);
    if (netState.udpSocket < 0) return;

    int on = 1;
    ::setsockopt(netState.udpSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    platform::asyncSelect(netState.udpSocket, mainWindow(), static_cast<uint32_t>(netState.msgDef.UdpSocketMsg),
                          platform::kFdRead | platform::kFdClose);

    char dotted[INET_ADDRSTRLEN] = {};
    in_addr local{netState.localAddress};
    ::inet_ntop(AF_INET, &local, dotted, sizeof dotted);
    sendInfo(kInfoPlain, "IP: %s,%d", dotted, netState.udpPort);
}

void SendDiscoveryDataPack() {
    const std::optional<uint32_t>& target = netSettings().broadcastAddress;
    if (netState.udpSocket < 0 || !target) return;
    auto request = buildDiscoveryRequest(netState.localAddress, netState.udpPort);
    sockaddr_in to = ipv4(*target, kDiscoveryPort);
    ::sendto(netState.udpSocket, request.data(), request.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
}

void ClockMain() {
    if (netState.discoveryRepeats == 0) return;
    --netState.discoveryRepeats;
    SendDiscoveryDataPack();
}

bool modelMatchesTag(const char (&tag)[64], const char (&model)[12]) {
    const size_t length = strnlen(tag, sizeof tag);
    for (size_t i = 0; i < length; ++i) {
        // Past its field the model text has ended, like a NUL: a longer tag cannot match.
        char m = i < sizeof model ? model[i] : '\0';
        if (upperAscii(m) != upperAscii(tag[i])) return false;
    }
    return true;
}

void NetRecvDataDeal_Discovery(const uint8_t* bytes, int32_t count) {
    if (!bytes || count != static_cast<int32_t>(kDiscoveryReplySize) ||
        !checkEnvelope(std::span(bytes, kDiscoveryReplySize))) {
        ++netState.discoveryDropped;
        return;
    }
    // A copy, so that the receiver gets an aligned record whatever the buffer was.
    NET_DISCOVERY_RET_DATA_STRUCT record;
    std::memcpy(&record, bytes + kDiscoveryRecordOffset, sizeof record);
    if (!modelMatchesTag(netState.msgDef.DeviceTag, record.ModelText)) {
        ++netState.discoveryDropped;
        return;
    }
    netState.discoveryRepeats = 0;
    notifyMain(netState.msgDef.DiscoveryMsg, &record);
}

}  // namespace lanvoy
