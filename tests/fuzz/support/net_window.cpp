/*
 * Runs packet handlers against a window that records what they report. For each pass
 * asItIsAndSealed makes a new window, and pointNetworkLibraryAt resets the shared netState and
 * directs it there. Notifications sent by the handler arrive in windowProc, which stores them in
 * sent, and check then receives that list with the verdict of the drop counters.
 */
#include "net_window.h"

#include <cstring>

#include "common/data_connect_msg_def.h"
#include "devsim/bridge_envelope.h"
#include "fuzz_check.h"
#include "net_state.h"
#include "netlink/lanvoy_app.h"

namespace fuzz {

platform::LResult NetWindow::windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    const auto* def = reinterpret_cast<const DATA_CONNECT_MSG_DEF_STRUCT*>(lParam);
    FUZZ_CHECK(def != nullptr);
    Notification n{message, def->NotifyParam, reinterpret_cast<const uint8_t*>(wParam), {}, {}};
    // wParam carries only an address, so the length follows from the message number; an info text
    // gives 0 and is copied as a string instead.
    const size_t size = message == kDiscoveryMsg       ? 92
                        : message == kControlReportMsg ? 32
                        : message == kDataMsg          ? size_t(def->NotifyParam)
                                                       : 0;
    if (size > 0) n.bytes.assign(n.data, n.data + size);
    if (message == kInfoMsg) n.text = reinterpret_cast<const char*>(wParam);
    if (message == kDataMsg && onData) onData(n.data, size);
    sent.push_back(std::move(n));
    return 0;
}

void pointNetworkLibraryAt(NetWindow& window) {
    // Static because netState keeps the address of this pointer after the function returns; the
    // window stays the caller's and must outlive the handler calls.
    static platform::MessageTarget* handle = nullptr;
    lanvoy::resetNetState();
    handle = &window;
    lanvoy::netState.mainWindow = &handle;
    DATA_CONNECT_MSG_DEF_STRUCT& def = lanvoy::netState.msgDef;
    def = {};
    def.UdpSocketMsg = 1125;
    def.CtrlSocketMsg = 1126;
    def.DataSocketMsg = 1127;
    def.DiscoveryMsg = kDiscoveryMsg;
    def.ControlReportMsg = kControlReportMsg;
    def.DataMsg = kDataMsg;
    def.InfoMsg = kInfoMsg;
    std::memcpy(def.DeviceTag, kDeviceTag, sizeof kDeviceTag);
    window.sent.clear();
}

void asItIsAndSealed(const uint8_t* data, size_t size, void (CLanvoyApp::*handler)(const uint8_t*, int32_t),
                     const std::function<void(const std::vector<uint8_t>& packet, const Handled&)>& check) {
    std::vector<uint8_t> packet(data, data + size);
    for (int pass = 0; pass < 2; ++pass) {
        // Sealing changes packet in place, so the second check sees the sealed bytes, not the
        // input's.
        if (pass == 1 && !devsim::sealEnvelope(packet.data(), packet.size())) return;
        NetWindow window;
        pointNetworkLibraryAt(window);
        (CLanvoyApp().*handler)(packet.data(), int32_t(packet.size()));
        const uint32_t drops = lanvoy::netState.discoveryDropped + lanvoy::netState.controlDropped;
        FUZZ_CHECK(drops <= 1);
        check(packet, {window.sent, drops == 1});
    }
}

}  // namespace fuzz
