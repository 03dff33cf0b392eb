#pragma once
// The program's event loop: the platform layer's timers, queued calls and descriptor
// watches carried by Qt's own loop (QTimer, QSocketNotifier, queued invocations), so that
// the link libraries run on the GUI thread between the program's own events.

#include <memory>

#include "platform/event_loop.h"

namespace norvi {

class QtEventLoop final : public platform::EventLoop {
public:
    /// Lives on the thread that creates it, which must run a Qt event loop.
    QtEventLoop();
    /// Uninstalls the loop if it is the installed one; drops every timer and watch.
    ~QtEventLoop() override;

    /// Thread-safe; the call runs on the loop's thread.
    void postCall(platform::MessageTarget* owner, platform::Call call) override;
    /// From another thread the change is queued to the loop's thread.
    void setTimer(platform::MessageTarget* target, uint32_t id, uint32_t periodMs,
                  platform::TimerCallback callback) override;
    void killTimer(platform::MessageTarget* target, uint32_t id) override;
    void watchFd(int fd, unsigned interest, platform::FdCallback callback) override;
    void unwatchFd(int fd) override;
    void forget(platform::MessageTarget* target) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvi
