#pragma once
// The host's side of a bridge as the bridge tests play it: per-process loopback
// addresses, a UDP socket and a TCP client with bounded waits, and envelope sealing with
// a bitwise CRC written here (not the bridge's table), for packets made wrong on purpose.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace bridgehost {

/// 127.A.B.host in network order, A and B taken from the process id, so that test
/// processes running side by side never share an address (the discovery port is fixed).
inline uint32_t loopback(uint32_t host, uint32_t segmentOffset = 0) {
    const unsigned pid = static_cast<unsigned>(::getpid());
    const uint32_t a = 1 + pid % 254, b = 1 + (pid / 254 + segmentOffset) % 254;
    return htonl(0x7F000000u | a << 16 | b << 8 | host);
}

inline std::string dotted(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{address};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

inline sockaddr_in ipv4(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}

/// Reflected CRC-32, polynomial 0xEDB88320, from 0x5A5A5A5A, bit by bit, no final inversion.
inline uint32_t bitwiseCrc(const uint8_t* bytes, size_t count) {
    uint32_t crc = 0x5A5A5A5A;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

inline void putLe(std::vector<uint8_t>& p, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t getLe(const std::vector<uint8_t>& p, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t{p[at + i]} << (8 * i);
    return v;
}

/// Writes only the CRC of everything before the last four bytes.
inline void putCrc(std::vector<uint8_t>& p) { putLe(p, p.size() - 4, bitwiseCrc(p.data(), p.size() - 4), 4); }

inline bool crcMatches(const std::vector<uint8_t>& p) {
    return p.size() >= 12 && getLe(p, p.size() - 4, 4) == bitwiseCrc(p.data(), p.size() - 4);
}

/// The host's 28-byte discovery request naming address:port.
inline std::vector<uint8_t> discoveryRequest(uint32_t address, uint16_t port) {
    std::vector<uint8_t> p(28, 0);
    putLe(p, 0, 0x20180205, 4);
    putLe(p, 4, 28, 4);
    std::memcpy(&p[8], &address, 4);
    putLe(p, 14, port, 2);
    std::memcpy(&p[16], "FindDev", 8);
    putCrc(p);
    return p;
}

/// A full report (type 0xF0) asking for these settings.
inline std::vector<uint8_t> fullReport(uint32_t bitRate, uint16_t format, uint16_t io) {
    std::vector<uint8_t> p(32, 0);
    putLe(p, 0, 0x20180205, 4);
    putLe(p, 4, 32, 4);
    p[8] = 0xF0;
    putLe(p, 12, bitRate, 4);
    putLe(p, 16, format, 2);
    putLe(p, 24, io, 2);
    putCrc(p);
    return p;
}

inline std::vector<uint8_t> heartbeat() {
    std::vector<uint8_t> p(20, 0);
    putLe(p, 0, 0x20180205, 4);
    putLe(p, 4, 20, 4);
    p[8] = 1;
    putCrc(p);
    return p;
}

inline bool readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

/// A UDP socket of the host's, bound to address and a free port.
class Udp {
public:
    explicit Udp(uint32_t address) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = ipv4(address, 0);
        socklen_t size = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    ~Udp() { ::close(fd_); }
    Udp(const Udp&) = delete;
    Udp& operator=(const Udp&) = delete;

    uint16_t port() const { return port_; }
    void sendTo(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) const {
        sockaddr_in to = ipv4(address, port);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    struct Datagram {
        std::vector<uint8_t> bytes;
        uint32_t from;
        uint16_t fromPort;
    };
    /// The next datagram waiting now (timeoutMs 0) or within timeoutMs.
    std::optional<Datagram> receive(int timeoutMs = 0) const {
        if (!readable(fd_, timeoutMs)) return std::nullopt;
        Datagram d{std::vector<uint8_t>(2048), 0, 0};
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) return std::nullopt;
        d.bytes.resize(static_cast<size_t>(n));
        d.from = from.sin_addr.s_addr;
        d.fromPort = ntohs(from.sin_port);
        return d;
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

/// A TCP client of the host's; connect() does not wait (the bridge accepts on its
/// next service call).
class Tcp {
public:
    Tcp() = default;
    ~Tcp() { close(); }
    Tcp(const Tcp&) = delete;
    Tcp& operator=(const Tcp&) = delete;

    bool connect(uint32_t address, uint16_t port) {
        close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;  // every packet on its way at once, whatever the peer's acknowledgements
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in to = ipv4(address, port);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    void send(const std::vector<uint8_t>& bytes) const { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    /// What has arrived by now; closed() tells whether the bridge closed the connection.
    std::vector<uint8_t> take() {
        std::vector<uint8_t> out;
        uint8_t buf[16384];
        while (fd_ >= 0 && readable(fd_, 0)) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    bool closed() const { return closed_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    bool closed_ = false;
};

}  // namespace bridgehost
