#pragma once
// The test bench of the network library: per-process loopback addresses, a main window
// that hands socket messages to the library and records its notifications, small
// loopback peers standing in for a bridge, and a fixture that starts the library on a
// virtual-time loop.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/data_connect_msg_def.h"
#include "common/net_discovery_ret_data.h"
#include "netlink/lanvoy_app.h"
#include "platform/virtual_loop.h"

namespace nettest {

inline constexpr int32_t kUdpMsg = 1125, kCtrlMsg = 1126, kDataMsgSock = 1127;
inline constexpr int32_t kDiscoveryMsg = 1128, kControlReportMsg = 1129, kDataMsg = 1130, kInfoMsg = 1131;
inline constexpr int32_t kNetTimerId = 10;

/// Addresses 127.A.B.1 (local), .2 (bridge) and .3 (a stranger), A and B taken from the
/// process id, so that suites running in parallel never share a port.
struct Loopback {
    uint32_t local, bridge, stranger;  // network order
    std::string localText, bridgeText, strangerText;
};
const Loopback& loopback();

/// A message the library sent to the main window, with the data it pointed at, copied
/// during the call.
struct Sent {
    uint32_t message;
    int32_t notifyParam;          // NotifyParam of the record lParam pointed at
    std::vector<uint8_t> data;    // 92 / 32 / NotifyParam bytes
    std::string text;             // InfoMsg
    bool lParamIsDefinition;      // lParam pointed at a record with our message numbers
};

class RecordingWindow final : public platform::MessageTarget {
public:
    CLanvoyApp* app = nullptr;
    std::vector<Sent> sent;                                  // notifications and timer messages
    std::vector<std::pair<uint32_t, platform::LParam>> socketEvents;  // claimed by the library

    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

    std::vector<Sent> of(int32_t message) const;
    std::vector<std::string> infoTexts() const;
    void clear() { sent.clear(); socketEvents.clear(); }
};

/// RAII UDP socket on a loopback address.
class UdpPeer {
public:
    UdpPeer() = default;
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;
    /// Binds address:port (0 = any port); false when taken.
    bool bind(uint32_t address, uint16_t port);
    void sendTo(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) const;
    /// The next datagram within timeoutMs of real time.
    std::optional<std::vector<uint8_t>> receive(int timeoutMs = 2000) const;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

/// RAII listening TCP socket on a loopback address and an ephemeral port.
class TcpListener {
public:
    explicit TcpListener(uint32_t address);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;
    uint16_t port() const { return port_; }
    /// An accepted connection within timeoutMs, or -1.
    int accept(int timeoutMs = 2000) const;

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

/// Exactly n bytes from fd within timeoutMs of real time (fewer on time-out or end).
std::vector<uint8_t> readExactly(int fd, size_t n, int timeoutMs = 2000);
void writeAll(int fd, const std::vector<uint8_t>& bytes);
/// Closes fd with a reset instead of an orderly shutdown.
void closeWithReset(int fd);
/// Closes fd if it is open and sets it to -1.
void closeFd(int& fd);

/// The library started on a virtual-time loop with the program's message numbers and the
/// tag "Zelk", its environment pointed at this process's loopback addresses.
class NetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Resets the library and calls Init again (after a test changed settings or state).
    void restart();
    /// Steps the loop 1 ms at a time until pred holds, for at most 2 s of real time.
    bool pumpUntil(const std::function<bool()>& pred);
    /// A bridge record pointing at the two listeners.
    NET_DISCOVERY_RET_DATA_STRUCT bridgeRecord() const;
    /// ConnectDevice to the listeners; waits for both channels and accepts them.
    void connectBridge();

    platform::VirtualLoop loop;
    RecordingWindow window;
    platform::MessageTarget* windowHandle = &window;
    DATA_CONNECT_MSG_DEF_STRUCT def{};
    CLanvoyApp app;
    std::optional<TcpListener> controlServer, dataServer;
    int controlConn = -1, dataConn = -1;  // the bridge's ends of the channels
};

}  // namespace nettest
