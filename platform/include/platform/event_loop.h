#pragma once
// One event-loop interface with three implementations: PollLoop (real time, poll(2)),
// VirtualLoop (virtual time advanced by tests) and the program's Qt loop. The libraries
// only use the free functions below and never see which loop runs.

#include <cstdint>
#include <functional>

#include "platform/message_target.h"

namespace platform {

using TimerCallback = std::function<void(uint32_t timerId)>;
using Call = std::function<void()>;

/// What a watched file descriptor is waited for.
enum FdInterest : unsigned { kWantRead = 1, kWantWrite = 2 };
/// What poll reported; kFdError and kFdHangUp are always reported.
enum FdReady : unsigned { kReadable = 1, kWritable = 2, kFdError = 4, kFdHangUp = 8 };
using FdCallback = std::function<void(unsigned ready)>;

// PollLoop and VirtualLoop accept every call from any thread; callbacks, timers and
// queued calls run on the thread that runs the loop, never under the loop's lock, so they
// may set and kill timers, watch and unwatch descriptors and post freely.
class EventLoop {
public:
    virtual ~EventLoop() = default;

    /// Queues a call for the loop's thread; owner (may be null) ties it to a target so that
    /// forget() can drop it. Thread-safe.
    virtual void postCall(MessageTarget* owner, Call call) = 0;
    /// Sets or replaces timer (target, id). Without a callback the timer sends
    /// kTimerMessage with wParam = id to the target.
    virtual void setTimer(MessageTarget* target, uint32_t id, uint32_t periodMs, TimerCallback callback) = 0;
    /// Removes timer (target, id); it does not fire again, even if it is already due.
    virtual void killTimer(MessageTarget* target, uint32_t id) = 0;
    /// Watches fd (replacing an earlier watch of it); the callback runs on the loop's thread.
    virtual void watchFd(int fd, unsigned interest, FdCallback callback) = 0;
    /// Stops watching fd; a callback of it that is not running yet is not called.
    virtual void unwatchFd(int fd) = 0;
    /// Drops every timer and queued call of the target.
    virtual void forget(MessageTarget* target) = 0;
};

/// Installs the loop that the free functions use; nullptr uninstalls.
void installEventLoop(EventLoop* loop);
/// The installed loop, or nullptr.
EventLoop* eventLoop();

/// SetTimer: with a callback or, without one, as kTimerMessage to the target. Replaces (target, id).
void setTimer(MessageTarget* target, uint32_t id, uint32_t periodMs, TimerCallback callback = {});
/// KillTimer.
void killTimer(MessageTarget* target, uint32_t id);

}  // namespace platform
