/*
 * Runs timers, posted calls and descriptor callbacks on a clock that moves only when advance() is
 * called. The constructor installs that clock for the program and the destructor withdraws it.
 */
#include "platform/virtual_loop.h"

#include <poll.h>

#include "loop_core.h"

namespace platform {

struct VirtualLoop::Impl {
    explicit Impl(uint32_t start) : clock(start) {}
    VirtualClock clock;
    LoopCore core;

    void pollDescriptors() {
        LoopCore::PollSet set = core.pollSet();
        if (set.fds.empty()) return;
        // A timeout of 0 only looks at the descriptors, so no real time is spent waiting.
        if (::poll(set.fds.data(), set.fds.size(), 0) > 0) core.dispatch(set);
    }
};

VirtualLoop::VirtualLoop(uint32_t startTick) : impl_(std::make_unique<Impl>(startTick)) {
    installClock(&impl_->clock);
}

VirtualLoop::~VirtualLoop() {
    // Both pointers are withdrawn while impl_ still exists; it is destroyed after this body.
    if (eventLoop() == this) installEventLoop(nullptr);
    installClock(nullptr);
}

void VirtualLoop::advance(uint32_t ms) {
    // One millisecond at a time, so advance(10) equals ten times advance(1). Calls run before the
    // poll, for those posted by timers, and after it, for those posted by descriptor callbacks.
    for (uint32_t step = 0; step < ms; ++step) {
        impl_->clock.advance(1);
        impl_->core.fireDueTimers(impl_->clock.now());
        impl_->core.runCalls(std::nullopt);
        impl_->pollDescriptors();
        impl_->core.runCalls(std::nullopt);
    }
}

void VirtualLoop::runPending() { impl_->core.runCalls(std::nullopt); }

uint32_t VirtualLoop::now() const { return impl_->clock.now(); }

VirtualClock& VirtualLoop::clock() { return impl_->clock; }

void VirtualLoop::postCall(MessageTarget* owner, Call call) { impl_->core.postCall(owner, std::move(call)); }

void VirtualLoop::setTimer(MessageTarget* target, uint32_t id, uint32_t periodMs, TimerCallback callback) {
    impl_->core.setTimer(target, id, periodMs, std::move(callback), impl_->clock.now());
}

void VirtualLoop::killTimer(MessageTarget* target, uint32_t id) { impl_->core.killTimer(target, id); }

void VirtualLoop::watchFd(int fd, unsigned interest, FdCallback callback) {
    impl_->core.watchFd(fd, interest, std::move(callback));
}

void VirtualLoop::unwatchFd(int fd) { impl_->core.unwatchFd(fd); }

void VirtualLoop::forget(MessageTarget* target) { impl_->core.forget(target); }

}  // namespace platform
