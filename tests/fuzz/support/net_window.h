#pragma once
// The network library's targets hand its handlers bytes directly, with the library's
// state pointed at a main window that only records what the library sends up. No socket
// is opened and no packet leaves the process: the handlers under test never send.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_target.h"

namespace fuzz {

inline constexpr int32_t kDiscoveryMsg = 1128, kControlReportMsg = 1129, kDataMsg = 1130, kInfoMsg = 1131;
inline constexpr char kDeviceTag[] = "Zelk";

/// One notification the library sent, with the bytes it pointed at copied during the call.
struct Notification {
    uint32_t message;
    int32_t notifyParam;  // of the message definition lParam pointed at
    const uint8_t* data;  // wParam
    std::vector<uint8_t> bytes;  // 92 for a discovery reply, 32 for a report, NotifyParam for data
    std::string text;     // of an info text
};

class NetWindow final : public platform::MessageTarget {
public:
    std::vector<Notification> sent;
    /// Called with each data notification's bytes during the call (the link library's turn).
    std::function<void(const uint8_t*, size_t)> onData;

    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) override;
};

/// The library's state as at load, pointed at window with the program's message numbers
/// and the tag "Zelk"; the window's record of notifications is cleared.
void pointNetworkLibraryAt(NetWindow& window);

}  // namespace fuzz
