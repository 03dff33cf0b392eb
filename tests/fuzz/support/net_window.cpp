#include "net_window.h"

#include <cstring>

#include "common/data_connect_msg_def.h"
#include "fuzz_check.h"
#include "net_state.h"

namespace fuzz {

platform::LResult NetWindow::windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    const auto* def = reinterpret_cast<const DATA_CONNECT_MSG_DEF_STRUCT*>(lParam);
    FUZZ_CHECK(def != nullptr);
    Notification n{message, def->NotifyParam, reinterpret_cast<const uint8_t*>(wParam), {}, {}};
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

}  // namespace fuzz
