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
#include "net_window.h"

namespace {

constexpr size_t kReplySize = 112;
constexpr size_t kRecordAt = 16, kRecordSize = 92, kModelTextAt = kRecordAt + 36;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Written from the reply's layout, not from the library's code.
bool shouldPass(const std::vector<uint8_t>& p) {
    if (p.size() != kReplySize || !devsim::envelopeCrcValid(p.data(), p.size())) return false;
    for (size_t i = 0; i < std::strlen(fuzz::kDeviceTag); ++i)
        if (upper(char(p[kModelTextAt + i])) != upper(fuzz::kDeviceTag[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::asItIsAndSealed(data, size, &CLanvoyApp::NetRecvDataDeal_Discovery,
                          [](const std::vector<uint8_t>& packet, const fuzz::Handled& h) {
                              const bool pass = shouldPass(packet);
                              FUZZ_CHECK(h.dropped != pass);
                              FUZZ_CHECK(h.sent.size() == (pass ? 1u : 0u));
                              if (!pass) return;
                              FUZZ_CHECK(h.sent[0].message == fuzz::kDiscoveryMsg);
                              FUZZ_CHECK(std::memcmp(h.sent[0].bytes.data(), packet.data() + kRecordAt,
                                                     kRecordSize) == 0);
                          });
    return 0;
}
