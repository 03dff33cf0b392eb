#pragma once
// One TCP service of a bridge: a listening socket and at most one client, as a bridge
// serves one host per channel. A newer connection replaces the client (a host that
// reconnects opens the new connection before the bridge has noticed the old one go).
// Non-blocking throughout: whoever drives the bridge calls in every few milliseconds.
// Not thread-safe; one thread drives it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

class TcpService {
public:
    TcpService() = default;
    ~TcpService();
    TcpService(const TcpService&) = delete;
    TcpService& operator=(const TcpService&) = delete;

    /// Listens on address:port (network order; port 0 picks a free one).
    bool open(uint32_t address, uint16_t port, std::string* error);
    /// Closes the client and the listener.
    void close();
    /// The port listened on; 0 while closed.
    uint16_t port() const { return port_; }

    /// Takes the connections waiting; true when a new client came (the newest one stays).
    bool acceptPending();
    bool connected() const { return client_ >= 0; }
    /// Appends what the client sent; a client that closed or failed is dropped.
    void receive(std::vector<uint8_t>* out);
    /// Queues bytes for the client and sends what the socket takes; false (nothing
    /// queued) without a client.
    bool send(const uint8_t* bytes, size_t count);
    /// Sends what is queued, as far as the socket takes it.
    void flush();
    /// Bytes queued that the socket has not taken yet.
    size_t queued() const { return out_.size() - outPos_; }
    /// Closes the client's connection (an orderly close).
    void dropClient();
    /// Clients accepted so far.
    uint64_t connections() const { return connections_; }

private:
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
    std::vector<uint8_t> out_;
    size_t outPos_ = 0;
    uint64_t connections_ = 0;
};

}  // namespace devsim
