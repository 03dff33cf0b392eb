/*
 * Converts IPv4 and MAC addresses between text and binary and does subnet arithmetic. IPv4 values
 * are kept in network byte order, as inet_pton delivers them, and pass through ntohl before a
 * prefix mask is applied.
 */
#include "devsim/net_address.h"

#include <arpa/inet.h>

#include <cstdio>

namespace devsim {
namespace {

// Prefix 0 is handled apart because shifting 32 bits by 32 is undefined. Prefix 24 gives
// 0xFFFFFF00.
uint32_t hostMask(uint8_t prefix) { return prefix == 0 ? 0 : prefix >= 32 ? ~0u : ~0u << (32 - prefix); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<uint32_t> parseIpv4(std::string_view text) {
    // inet_pton needs a closing NUL, which a string_view does not promise.
    const std::string copy(text);
    in_addr a{};
    if (::inet_pton(AF_INET, copy.c_str(), &a) != 1) return std::nullopt;
    return a.s_addr;
}

std::string ipv4Text(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{address};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

bool isLoopbackAddress(uint32_t address) { return (ntohl(address) >> 24) == 127; }

bool sameSubnet(uint32_t a, uint32_t b, uint8_t prefix) {
    const uint32_t mask = hostMask(prefix);
    return (ntohl(a) & mask) == (ntohl(b) & mask);
}

uint32_t subnetBroadcast(uint32_t address, uint8_t prefix) { return htonl(ntohl(address) | ~hostMask(prefix)); }

std::optional<std::array<uint8_t, 6>> parseMac(std::string_view text) {
    std::array<uint8_t, 6> mac{};
    // Six pairs and five colons make 17 characters, so the highest index read below, 16, is within
    // the text.
    if (text.size() != 17) return std::nullopt;
    for (size_t i = 0; i < 6; ++i) {
        const int hi = hexDigit(text[3 * i]), lo = hexDigit(text[3 * i + 1]);
        if (hi < 0 || lo < 0 || (i < 5 && text[3 * i + 2] != ':')) return std::nullopt;
        mac[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return mac;
}

std::string macText(const std::array<uint8_t, 6>& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

}  // namespace devsim
