#pragma once
// The end-to-end network tests' bench: a simulated bridge (devsim::Bridge) serviced every
// millisecond by a timer of the installed event loop, so that it runs beside the link
// library on the same PollLoop or VirtualLoop; the network settings pointed at this
// process's loopback addresses; and the program's answer to the connect query.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "common/data_connect_msg_def.h"
#include "common/net_discovery_ret_data.h"
#include "common/t_ss_drives.h"
#include "devsim/bridge.h"
#include "devsim/bridge_host.h"  // tests/devsim: the host side of the bridge tests
#include "net_settings.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/message_target.h"

namespace nete2e {

inline constexpr uint32_t kConnectQueryMsg = 1132;
inline constexpr size_t kConnectAnswerOffset = 48;
/// 127.255.255.255: the broadcast of the loopback network.
inline const uint32_t kLoopbackBroadcast = htonl(0x7FFFFFFF);

/// A bridge on the installed event loop, serviced every millisecond while it runs.
class BridgeOnLoop final : public platform::MessageTarget {
public:
    ~BridgeOnLoop() override { stop(); }

    /// Opens the bridge and starts servicing it.
    bool start(const devsim::BridgeConfig& config) {
        stop();
        bridge_ = std::make_unique<devsim::Bridge>(config);
        std::string error;
        if (!bridge_->open(&error)) {
            ADD_FAILURE() << "bridge at " << bridgehost::dotted(config.address) << ": " << error;
            bridge_.reset();
            return false;
        }
        platform::setTimer(this, kTimer, 1, [this](uint32_t) { bridge_->service(platform::tickCount()); });
        return true;
    }
    /// Stops servicing and closes every socket of the bridge (as when it is switched off).
    void stop() {
        platform::killTimer(this, kTimer);
        bridge_.reset();
    }
    devsim::Bridge* operator->() { return bridge_.get(); }
    devsim::Bridge& operator*() { return *bridge_; }
    bool running() const { return bridge_ != nullptr; }

    platform::LResult windowProc(uint32_t, platform::WParam, platform::LParam) override { return 0; }

private:
    static constexpr uint32_t kTimer = 1;
    std::unique_ptr<devsim::Bridge> bridge_;
};

/// A bridge of this process's segment with a packet device carrying a sine on CH1 and a
/// square on CH2.
inline devsim::BridgeConfig bridgeAt(uint32_t address, uint8_t macLast) {
    devsim::BridgeConfig c;
    c.address = address;
    c.identity.mac = {0x02, 0x5A, 0x45, 0x10, 0x20, macLast};
    c.identity.name = "e2e bridge " + std::to_string(macLast);
    for (int ch = 0; ch < 2; ++ch) {
        devsim::SignalSpec s = devsim::defaultSignal(ch, false);
        s.kind = ch == 0 ? devsim::SignalKind::Sine : devsim::SignalKind::Square;
        s.frequencyMilliHz = 50000;  // 50 Hz
        c.device.signals[ch] = s;
    }
    return c;
}

/// NORVI_NET_LOCAL and NORVI_NET_BROADCAST for one test, put back afterwards.
class NetSettingsForTest {
public:
    NetSettingsForTest() {
        for (int i = 0; i < 2; ++i)
            if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
    }
    ~NetSettingsForTest() {
        for (int i = 0; i < 2; ++i)
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        lanvoy::reloadNetSettings();
    }
    void point(uint32_t local, uint32_t broadcast) const {
        setenv("NORVI_NET_LOCAL", bridgehost::dotted(local).c_str(), 1);
        setenv("NORVI_NET_BROADCAST", bridgehost::dotted(broadcast).c_str(), 1);
        lanvoy::reloadNetSettings();
    }

private:
    static constexpr const char* kNames[2] = {"NORVI_NET_LOCAL", "NORVI_NET_BROADCAST"};
    std::optional<std::string> saved_[2];
};

/// What the program does with the connect query: take the offered device into
/// LinkInfo.ProposedDevice and write 1 into the answer word of the definition.
inline void acceptDevice(T_ssDrives_& record, platform::WParam wParam, platform::LParam lParam) {
    std::memcpy(&record.LinkInfo.ProposedDevice, reinterpret_cast<const void*>(wParam),
                sizeof(NET_DISCOVERY_RET_DATA_STRUCT));
    const int32_t yes = 1;
    std::memcpy(reinterpret_cast<uint8_t*>(lParam) + kConnectAnswerOffset, &yes, sizeof yes);
}

}  // namespace nete2e
