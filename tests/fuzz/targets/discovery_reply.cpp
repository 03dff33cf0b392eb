// Property: a datagram on the discovery socket reaches the main window exactly when it is
// 112 bytes long with a matching CRC-32 and a model text that starts with the tag "Zelk"
// in any case, and then as the 92-byte record of its bytes 16 to 107; every other one is
// counted as dropped. Each input is tried as it is and again with its envelope sealed, so
// that the checks behind the CRC are reached too.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "devsim/bridge_envelope.h"
#include "fuzz_check.h"
#include "net_state.h"
#include "net_window.h"
#include "netlink/lanvoy_app.h"

namespace {

constexpr size_t kReplySize = 112;
constexpr size_t kRecordAt = 16, kRecordSize = 92, kModelTextAt = kRecordAt + 36;

// Written from the reply's layout, not from the library's code.
bool shouldPass(const std::vector<uint8_t>& p) {
    if (p.size() != kReplySize || !devsim::envelopeCrcValid(p.data(), p.size())) return false;
    for (size_t i = 0; i < std::strlen(fuzz::kDeviceTag); ++i) {
        char c = char(p[kModelTextAt + i]);
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        const char t = fuzz::kDeviceTag[i];
        if (c != (t >= 'a' && t <= 'z' ? char(t - 'a' + 'A') : t)) return false;
    }
    return true;
}

void tryReply(const std::vector<uint8_t>& packet) {
    fuzz::NetWindow window;
    fuzz::pointNetworkLibraryAt(window);
    CLanvoyApp().NetRecvDataDeal_Discovery(packet.data(), int32_t(packet.size()));
    if (shouldPass(packet)) {
        FUZZ_CHECK(window.sent.size() == 1 && window.sent[0].message == fuzz::kDiscoveryMsg);
        FUZZ_CHECK(std::memcmp(window.sent[0].bytes.data(), packet.data() + kRecordAt, kRecordSize) == 0);
        FUZZ_CHECK(lanvoy::netState.discoveryDropped == 0);
    } else {
        FUZZ_CHECK(window.sent.empty());
        FUZZ_CHECK(lanvoy::netState.discoveryDropped == 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> packet(data, data + size);
    tryReply(packet);
    if (devsim::sealEnvelope(packet.data(), packet.size())) tryReply(packet);
    return 0;
}
