// Property: bytes read from the control channel reach the main window exactly when they
// are 32 bytes long with a matching CRC-32, and then unchanged; everything else is
// counted as dropped. Each input is tried as it is and again with its envelope sealed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devsim/bridge_envelope.h"
#include "fuzz_check.h"
#include "net_state.h"
#include "net_window.h"
#include "netlink/lanvoy_app.h"

namespace {

constexpr size_t kReportSize = 32;

void tryReport(const std::vector<uint8_t>& packet) {
    fuzz::NetWindow window;
    fuzz::pointNetworkLibraryAt(window);
    CLanvoyApp().NetRecvDataDeal_Ctr(packet.data(), int32_t(packet.size()));
    if (packet.size() == kReportSize && devsim::envelopeCrcValid(packet.data(), packet.size())) {
        FUZZ_CHECK(window.sent.size() == 1 && window.sent[0].message == fuzz::kControlReportMsg);
        FUZZ_CHECK(window.sent[0].bytes == packet);
        FUZZ_CHECK(lanvoy::netState.controlDropped == 0);
    } else {
        FUZZ_CHECK(window.sent.empty());
        FUZZ_CHECK(lanvoy::netState.controlDropped == 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> packet(data, data + size);
    tryReport(packet);
    if (devsim::sealEnvelope(packet.data(), packet.size())) tryReport(packet);
    return 0;
}
