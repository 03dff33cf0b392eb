#pragma once
// The UDP side of a bridge: a socket on the discovery port of the bridge's own address
// and, optionally, one on a broadcast address (bound with SO_REUSEADDR, so that every
// bridge on the machine hears the same broadcast, as bridges on one network segment
// do). Replies always leave from the bridge's own address. Socket I/O only; what to
// answer is the bridge's business. Not thread-safe; one thread drives it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

/// One datagram that arrived on the discovery port.
struct HeardDatagram {
    std::vector<uint8_t> bytes;  // whole, up to 2048 bytes (size holds the real length)
    size_t size = 0;
    uint32_t senderAddress = 0;  // network order
    uint16_t senderPort = 0;
    bool broadcast = false;      // arrived on the broadcast socket
};

class DiscoveryResponder {
public:
    DiscoveryResponder() = default;
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    /// Binds port on address and, when given, on broadcastAddress (network order).
    bool open(uint32_t address, uint16_t port, std::optional<uint32_t> broadcastAddress, std::string* error);
    void close();
    /// The datagrams waiting, in arrival order per socket.
    std::vector<HeardDatagram> receive();
    /// Sends bytes from the bridge's own address to address:port (network order address).
    bool sendTo(uint32_t address, uint16_t port, const uint8_t* bytes, size_t count);

private:
    int unicast_ = -1;
    int broadcast_ = -1;
};

}  // namespace devsim
