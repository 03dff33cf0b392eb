#pragma once
// The real-time event loop on poll(2): simulators, headless tools, integration tests.

#include <memory>

#include "platform/event_loop.h"

namespace platform {

class PollLoop final : public EventLoop {
public:
    PollLoop();
    /// Uninstalls the loop if it is the installed one.
    ~PollLoop() override;

    /// Runs until quit() is called.
    void run();
    /// Runs until pred() holds (checked after every wake-up) or timeoutMs pass; returns pred().
    bool runUntil(const std::function<bool()>& pred, uint32_t timeoutMs);
    /// Runs for ms milliseconds.
    void runFor(uint32_t ms);
    /// Makes run() (or a runUntil()/runFor() in progress) return; thread-safe. A quit()
    /// before run() makes that run() return at once.
    void quit();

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
