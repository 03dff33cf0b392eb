#pragma once
// Runs one simulated bridge on a poll loop: the bridge is serviced every millisecond,
// SIGTERM and SIGINT end the loop, SIGUSR1 drops the data connection and SIGUSR2
// switches answering discovery off and on.

#include <cstdint>

#include "devsim/bridge.h"
#include "devsim/options.h"
#include "platform/message_target.h"
#include "platform/poll_loop.h"

namespace devsim {

/// Blocks SIGTERM, SIGINT, SIGUSR1 and SIGUSR2 for the server to take them later; call
/// it before anyone can send them (before the ready line is printed).
bool blockBridgeSignals();

class BridgeServer final : public platform::MessageTarget {
public:
    BridgeServer(platform::PollLoop& loop, Bridge& bridge, const ProgramOptions& options);
    ~BridgeServer() override;

    /// Serves until a signal or --close-after ends it; the program's exit code.
    int run();

    platform::LResult windowProc(uint32_t, platform::WParam, platform::LParam) override { return 0; }

private:
    void onSignal();

    platform::PollLoop& loop_;
    Bridge& bridge_;
    const ProgramOptions& options_;
    int signalFd_ = -1;
};

}  // namespace devsim
