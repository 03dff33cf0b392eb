/*
 * Works out the broadcast and local IPv4 addresses from environment variables and keeps them in
 * one process-wide state without a lock. The first call of netSettings() fills that state, and
 * later calls return it unchanged until reloadNetSettings() runs. The host name lookup is not
 * cached, so localAddress() repeats it on each call when no local setting is given.
 */
#include "net_settings.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lanvoy {
namespace {

struct SettingsState {
    bool loaded = false;
    NetSettings settings;
} settingsState;

std::optional<uint32_t> parseAddress(const char* name, const char* text) {
    in_addr address{};
    if (::inet_pton(AF_INET, text, &address) == 1) return address.s_addr;
    std::fprintf(stderr, "Lanvoy: %s=\"%s\" is not an IPv4 address; ignoring the network setting\n", name, text);
    return std::nullopt;
}

NetSettings readSettings() {
    NetSettings settings;
    settings.broadcastAddress = INADDR_BROADCAST;  // 255.255.255.255 in either byte order
    if (const char* text = std::getenv("NORVI_NET_BROADCAST"))
        settings.broadcastAddress = parseAddress("NORVI_NET_BROADCAST", text);
    // localGiven is set whether or not the text parses, so a bad value still counts as given and
    // localAddress() returns empty instead of looking up the host name.
    if (const char* text = std::getenv("NORVI_NET_LOCAL")) {
        settings.localGiven = true;
        settings.localAddress = parseAddress("NORVI_NET_LOCAL", text);
    }
    return settings;
}

std::optional<uint32_t> hostNameAddress() {
    // The last byte stays zero, so the name is terminated even if gethostname() truncates it.
    char name[100] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    std::optional<uint32_t> address;
    for (const addrinfo* entry = found; entry && !address; entry = entry->ai_next)
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in))
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

}  // namespace

const NetSettings& netSettings() {
    if (!settingsState.loaded) reloadNetSettings();
    return settingsState.settings;
}

void reloadNetSettings() {
    settingsState.settings = readSettings();
    settingsState.loaded = true;
}

std::optional<uint32_t> localAddress() {
    const NetSettings& settings = netSettings();
    return settings.localGiven ? settings.localAddress : hostNameAddress();
}

}  // namespace lanvoy
