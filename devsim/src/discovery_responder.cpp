/*
 * Exchanges UDP datagrams over up to two non-blocking sockets, one on a given address and an
 * optional one on a broadcast address with the same port. open binds them, receive empties both
 * and marks which one heard each datagram, and sendTo uses the first alone, so replies leave from
 * its address. A descriptor of -1 means closed.
 */
#include "devsim/discovery_responder.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devsim/net_address.h"

namespace devsim {
namespace {

constexpr size_t kDatagramMax = 2048;
constexpr int kDatagramsPerCall = 64;

void closeFd(int* fd) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
}

int bindUdp(uint32_t address, uint16_t port, bool shared, std::string* error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("cannot create a UDP socket: ") + std::strerror(errno);
        return -1;
    }
    int on = 1;
    // Must come before bind to take effect. Only the broadcast socket asks for it, so the unicast
    // port is not shared.
    if (shared) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    // On failure the message is made before the close, which could change errno.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        *error = "cannot bind UDP " + ipv4Text(address) + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

void drain(int fd, bool broadcast, std::vector<HeardDatagram>* out) {
    // The cap keeps steady traffic from holding the caller; what is left waits in the kernel for
    // the next call. A closed descriptor skips the loop.
    for (int i = 0; fd >= 0 && i < kDatagramsPerCall; ++i) {
        HeardDatagram d;
        d.bytes.resize(kDatagramMax);
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_TRUNC: the result is the datagram's real length, so an oversized one is seen as such.
        const ssize_t n = ::recvfrom(fd, d.bytes.data(), d.bytes.size(), MSG_DONTWAIT | MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0) break;
        // size keeps the real length while bytes holds at most 2048: a datagram of 3000 bytes
        // gives 3000 and 2048.
        d.size = static_cast<size_t>(n);
        d.bytes.resize(std::min(d.size, kDatagramMax));
        // The address stays in network order but the port is turned to host order, the same forms
        // sendTo takes.
        d.senderAddress = from.sin_addr.s_addr;
        d.senderPort = ntohs(from.sin_port);
        d.broadcast = broadcast;
        out->push_back(std::move(d));
    }
}

}  // namespace

DiscoveryResponder::~DiscoveryResponder() { close(); }

bool DiscoveryResponder::open(uint32_t address, uint16_t port, std::optional<uint32_t> broadcastAddress,
                              std::string* error) {
    close();
    unicast_ = bindUdp(address, port, false, error);
    if (unicast_ < 0) return false;
    if (broadcastAddress) {
        broadcast_ = bindUdp(*broadcastAddress, port, true, error);
        // A failed second bind also closes the first socket, so open never leaves just half of
        // what was asked.
        if (broadcast_ < 0) {
            close();
            return false;
        }
    }
    return true;
}

void DiscoveryResponder::close() {
    closeFd(&unicast_);
    closeFd(&broadcast_);
}

std::vector<HeardDatagram> DiscoveryResponder::receive() {
    std::vector<HeardDatagram> heard;
    drain(unicast_, false, &heard);
    drain(broadcast_, true, &heard);
    return heard;
}

bool DiscoveryResponder::sendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t count) {
    if (unicast_ < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    // True means the kernel took the whole datagram, not that it arrived.
    return ::sendto(unicast_, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == static_cast<ssize_t>(count);
}

}  // namespace devsim
