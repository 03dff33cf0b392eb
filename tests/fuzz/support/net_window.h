#pragma once
// The network library's targets hand its handlers bytes directly, with the library's
// state pointed at a main window that only records what the library sends up. No socket
// is opened and no packet leaves the process: the handlers under test never send.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netlink/lanvoy_app.h"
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

/// What a bridge packet handler did with one packet: the notifications it sent up and
/// whether it counted the packet as dropped.
struct Handled {
    std::vector<Notification> sent;
    bool dropped;
};

/// Hands the input to handler as it is and, when it is long enough for an envelope, once
/// more with its envelope sealed (magic, length, CRC), so that the checks behind the CRC
/// are reached too; each time on a library as at load, and check() judges the outcome.
void asItIsAndSealed(const uint8_t* data, size_t size, void (CLanvoyApp::*handler)(const uint8_t*, int32_t),
                     const std::function<void(const std::vector<uint8_t>& packet, const Handled&)>& check);

}  // namespace fuzz
