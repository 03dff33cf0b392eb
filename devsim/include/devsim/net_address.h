#pragma once
// IPv4 and MAC addresses as the bridge's command line and ready line spell them.
// Addresses are kept in network order, as sockets and the discovery record carry them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

/// A dotted IPv4 address ("127.0.0.2") in network order; nothing for anything else.
std::optional<uint32_t> parseIpv4(std::string_view text);
/// The dotted form of an address in network order.
std::string ipv4Text(uint32_t address);
/// True for 127.0.0.0/8.
bool isLoopbackAddress(uint32_t address);
/// True when a and b lie in the same subnet of prefix bits (0 to 32).
bool sameSubnet(uint32_t a, uint32_t b, uint8_t prefix);
/// The subnet broadcast of an address for prefix bits (0 to 32), network order.
uint32_t subnetBroadcast(uint32_t address, uint8_t prefix);

/// "02:5A:45:00:00:01" (hex digits in either case); nothing for anything else.
std::optional<std::array<uint8_t, 6>> parseMac(std::string_view text);
/// Upper-case, colon-separated.
std::string macText(const std::array<uint8_t, 6>& mac);

}  // namespace devsim
