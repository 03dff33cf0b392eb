#include "devsim/tcp_service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace devsim {
namespace {

constexpr size_t kReadChunk = 16384;
constexpr size_t kReadMaxPerCall = 256 * 1024;  // a host that floods does not stall the bridge

void closeFd(int* fd) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
}

// Acknowledges at once rather than after the delayed-ACK timer, so that a host whose
// socket waits for the acknowledgement before its next small packet (Nagle) is never held
// back for tens of milliseconds. The kernel drops the mode by itself; it is set again
// after every read.
void acknowledgeAtOnce(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

}  // namespace

TcpService::~TcpService() { close(); }

bool TcpService::open(uint32_t address, uint16_t port, std::string* error) {
    close();
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        *error = std::string("cannot create a TCP socket: ") + std::strerror(errno);
        return false;
    }
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // a restart may reuse the port
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    socklen_t size = sizeof local;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        *error = "cannot listen on TCP port " + std::to_string(port) + ": " + std::strerror(errno);
        closeFd(&listener_);
        return false;
    }
    port_ = ntohs(local.sin_port);
    return true;
}

void TcpService::close() {
    dropClient();
    closeFd(&listener_);
    port_ = 0;
}

bool TcpService::acceptPending() {
    bool fresh = false;
    while (listener_ >= 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        dropClient();
        int on = 1;
        // Each report goes out at once, so that the host reads it as one packet.
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        acknowledgeAtOnce(fd);
        client_ = fd;
        ++connections_;
        fresh = true;
    }
    return fresh;
}

void TcpService::receive(std::vector<uint8_t>* out) {
    uint8_t buf[kReadChunk];
    for (size_t total = 0; client_ >= 0 && total < kReadMaxPerCall;) {
        const ssize_t n = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            out->insert(out->end(), buf, buf + n);
            total += static_cast<size_t>(n);
            acknowledgeAtOnce(client_);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        dropClient();  // closed by the host, or reset
    }
}

bool TcpService::send(const uint8_t* bytes, size_t count) {
    if (client_ < 0) return false;
    out_.insert(out_.end(), bytes, bytes + count);
    flush();
    return true;
}

void TcpService::flush() {
    while (client_ >= 0 && outPos_ < out_.size()) {
        const ssize_t n = ::send(client_, out_.data() + outPos_, out_.size() - outPos_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            outPos_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        dropClient();
    }
    if (outPos_ == out_.size()) {
        out_.clear();
        outPos_ = 0;
    }
}

void TcpService::dropClient() {
    closeFd(&client_);
    out_.clear();
    outPos_ = 0;
}

}  // namespace devsim
