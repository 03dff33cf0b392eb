#pragma once
// The virtual-time event loop: time moves only when a test advances it, so that the
// 30 ms schedules can be tested tick by tick. It installs its own VirtualClock as the
// process clock while it lives. Watched descriptors are polled without waiting at every
// millisecond step, so real sockets can be used with virtual time.

#include <memory>

#include "platform/clock.h"
#include "platform/event_loop.h"

namespace platform {

class VirtualLoop final : public EventLoop {
public:
    /// Installs the loop's clock (starting at startTick) as the process clock.
    explicit VirtualLoop(uint32_t startTick = 0);
    /// Restores the monotonic clock and uninstalls the loop if it is the installed one.
    ~VirtualLoop() override;

    /// Moves time on by ms, one millisecond at a time. Each step fires the due timers (by
    /// due time, ties in the order they were set), runs queued calls until none is left,
    /// polls the watched descriptors without waiting, dispatches them and runs the calls
    /// that queued.
    void advance(uint32_t ms);
    /// Runs queued calls (and calls they queue) without moving time.
    void runPending();
    /// The loop's tick count.
    uint32_t now() const;
    /// The loop's clock (installed as the process clock).
    VirtualClock& clock();

    void postCall(MessageTarget* owner, Call call) override;
    void setTimer(MessageTarget* target, uint32_t id, uint32_t periodMs, TimerCallback callback) override;
    void killTimer(MessageTarget* target, uint32_t id) override;
    void watchFd(int fd, unsigned interest, FdCallback callback) override;
    void unwatchFd(int fd) override;
    void forget(MessageTarget* target) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
