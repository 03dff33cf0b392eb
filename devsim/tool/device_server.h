#pragma once
// Serves one simulated device on a tty endpoint from a poll loop: host bytes in as they
// arrive, the device's bytes out every couple of milliseconds, paced by the bit rate the
// host configured on the line; SIGTERM and SIGINT end the loop, SIGUSR1 hangs up.

#include <cstdint>
#include <vector>

#include "devsim/options.h"
#include "devsim/sim_device.h"
#include "platform/message_target.h"
#include "platform/poll_loop.h"
#include "tty_endpoint.h"

namespace devsim {

/// Blocks SIGTERM, SIGINT and SIGUSR1 for the server to take them later; call it before
/// anyone can send them (before the path is printed).
bool blockServedSignals();

class DeviceServer final : public platform::MessageTarget {
public:
    DeviceServer(platform::PollLoop& loop, TtyEndpoint& endpoint, SimDevice& device, const ProgramOptions& options);
    ~DeviceServer() override;

    /// Serves until a signal or --close-after ends it; the program's exit code.
    int run();

    platform::LResult windowProc(uint32_t, platform::WParam, platform::LParam) override { return 0; }

private:
    void onLine(unsigned ready);
    void onSignal();
    void tick();
    void flush();
    void watchLine();
    void hangUp();
    void fail(const std::string& message);

    platform::PollLoop& loop_;
    TtyEndpoint& endpoint_;
    SimDevice& device_;
    const ProgramOptions& options_;
    int signalFd_ = -1;
    int exitCode_ = 0;
    bool wantWrite_ = false;
    std::vector<uint8_t> out_;
    size_t outPos_ = 0;
};

}  // namespace devsim
