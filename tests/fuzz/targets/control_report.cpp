// Property: bytes read from the control channel reach the main window exactly when they
// are 32 bytes long with a matching CRC-32, and then unchanged; everything else is
// counted as dropped. Each input is tried as it is and again with its envelope sealed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devsim/bridge_envelope.h"
#include "fuzz_check.h"
#include "net_window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::asItIsAndSealed(data, size, &CLanvoyApp::NetRecvDataDeal_Ctr,
                          [](const std::vector<uint8_t>& packet, const fuzz::Handled& h) {
                              const bool pass = packet.size() == 32 &&
                                                devsim::envelopeCrcValid(packet.data(), packet.size());
                              FUZZ_CHECK(h.dropped != pass);
                              FUZZ_CHECK(h.sent.size() == (pass ? 1u : 0u));
                              if (pass) FUZZ_CHECK(h.sent[0].message == fuzz::kControlReportMsg &&
                                                   h.sent[0].bytes == packet);
                          });
    return 0;
}
