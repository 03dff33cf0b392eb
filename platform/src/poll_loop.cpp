#include "platform/poll_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "loop_core.h"
#include "platform/clock.h"

namespace platform {

struct PollLoop::Impl {
    LoopCore core;
    int wakeFd = -1;
    std::atomic<bool> quitRequested{false};
    std::atomic<std::thread::id> runner{};  // the thread inside run*, if any

    // Another thread changed what the loop waits for: end its poll() early.
    void wakeIfForeign() {
        if (runner.load(std::memory_order_acquire) == std::this_thread::get_id()) return;
        uint64_t one = 1;
        while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    void drainWake() {
        uint64_t count;
        while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }

    // One pass: the calls queued so far, due timers, then one poll of at most maxWaitMs,
    // or without waiting when the pass did something (the caller may be done now).
    void runOnce(uint32_t maxWaitMs) {
        // Calls queued by these calls wait for the next pass, so a call that keeps
        // posting itself cannot starve timers and descriptors.
        size_t worked = core.runCalls(core.callCount());
        worked += core.fireDueTimers(tickCount());

        uint32_t wait = maxWaitMs;
        if (worked || core.hasCalls()) wait = 0;
        if (auto next = core.msUntilNextTimer(tickCount()); next && *next < wait) wait = *next;

        LoopCore::PollSet set = core.pollSet();
        set.fds.push_back({wakeFd, POLLIN, 0});
        int timeout = wait > static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int>(wait);
        int n = ::poll(set.fds.data(), set.fds.size(), timeout);
        if (n <= 0) return;  // timed out, or interrupted by a signal: the next pass looks again
        if (set.fds.back().revents & POLLIN) drainWake();
        core.dispatch(set);
    }
};

PollLoop::PollLoop() : impl_(std::make_unique<Impl>()) {
    impl_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (impl_->wakeFd < 0) throw std::runtime_error("PollLoop: eventfd failed");
}

PollLoop::~PollLoop() {
    if (eventLoop() == this) installEventLoop(nullptr);
    ::close(impl_->wakeFd);
}

void PollLoop::run() {
    impl_->runner.store(std::this_thread::get_id(), std::memory_order_release);
    while (!impl_->quitRequested.exchange(false)) impl_->runOnce(UINT32_MAX);
    impl_->runner.store({}, std::memory_order_release);
}

bool PollLoop::runUntil(const std::function<bool()>& pred, uint32_t timeoutMs) {
    impl_->runner.store(std::this_thread::get_id(), std::memory_order_release);
    const uint32_t start = tickCount();
    bool done = pred();
    while (!done && !impl_->quitRequested.exchange(false)) {
        uint32_t elapsed = tickCount() - start;
        if (elapsed >= timeoutMs) break;
        impl_->runOnce(timeoutMs - elapsed);
        done = pred();
    }
    impl_->runner.store({}, std::memory_order_release);
    return done;
}

void PollLoop::runFor(uint32_t ms) {
    runUntil([] { return false; }, ms);
}

void PollLoop::quit() {
    impl_->quitRequested.store(true);
    uint64_t one = 1;
    while (::write(impl_->wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void PollLoop::postCall(MessageTarget* owner, Call call) {
    impl_->core.postCall(owner, std::move(call));
    impl_->wakeIfForeign();
}

void PollLoop::setTimer(MessageTarget* target, uint32_t id, uint32_t periodMs, TimerCallback callback) {
    impl_->core.setTimer(target, id, periodMs, std::move(callback), tickCount());
    impl_->wakeIfForeign();
}

void PollLoop::killTimer(MessageTarget* target, uint32_t id) { impl_->core.killTimer(target, id); }

void PollLoop::watchFd(int fd, unsigned interest, FdCallback callback) {
    impl_->core.watchFd(fd, interest, std::move(callback));
    impl_->wakeIfForeign();
}

void PollLoop::unwatchFd(int fd) {
    impl_->core.unwatchFd(fd);
    impl_->wakeIfForeign();  // the fd may be closed next: poll() must stop waiting on it
}

void PollLoop::forget(MessageTarget* target) { impl_->core.forget(target); }

}  // namespace platform
