#pragma once
// Where discovery sends its request and which local address its socket binds: settings
// read from the environment once, at the library's first discovery start.
//   NORVI_NET_BROADCAST  target of the discovery request (default 255.255.255.255)
//   NORVI_NET_LOCAL      local address (default: first IPv4 address of the host name)
// A value that is not a dotted IPv4 address disables what it configures (nothing is sent,
// or no discovery socket is opened) rather than falling back to the real network.

#include <cstdint>
#include <optional>

namespace lanvoy {

struct NetSettings {
    /// Network order; empty when NORVI_NET_BROADCAST is set but not an address.
    std::optional<uint32_t> broadcastAddress;
    /// True when NORVI_NET_LOCAL is set; localAddress then holds its value, if valid.
    bool localGiven = false;
    std::optional<uint32_t> localAddress;
};

/// The settings, read from the environment on first use.
const NetSettings& netSettings();

/// Reads the environment again (test seam: tests set the variables, then call this).
void reloadNetSettings();

/// The local address in network order: the setting, else the first IPv4 address of the
/// host name; empty when neither is available.
std::optional<uint32_t> localAddress();

}  // namespace lanvoy
