#pragma once
// The state both event loops share: queued calls, timers and descriptor watches, under
// one lock. Everything is run outside the lock, and every timer and watch is re-checked
// just before it runs, so callbacks may change any of it (a timer may kill itself).

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/event_loop.h"

namespace platform {

class LoopCore {
public:
    /// The descriptors to poll, in the order dispatch() expects them.
    struct PollSet {
        std::vector<pollfd> fds;       // the watches first; a loop may append its own
        std::vector<uint64_t> serials; // one per watch, to spot a watch replaced meanwhile
    };

    void postCall(MessageTarget* owner, Call call);
    bool hasCalls() const;
    /// Runs queued calls in order: at most `limit` of them, or until none is left.
    /// Returns how many ran.
    size_t runCalls(std::optional<size_t> limit);
    size_t callCount() const;

    void setTimer(MessageTarget* target, uint32_t id, uint32_t periodMs, TimerCallback callback, uint32_t now);
    void killTimer(MessageTarget* target, uint32_t id);
    /// Fires every timer due at `now`, by due time and then in the order they were set.
    /// An overdue timer fires once and is due again one period later. Returns how many fired.
    size_t fireDueTimers(uint32_t now);
    /// Milliseconds from now until the next timer is due (0 when one is due), if any.
    std::optional<uint32_t> msUntilNextTimer(uint32_t now) const;

    void watchFd(int fd, unsigned interest, FdCallback callback);
    void unwatchFd(int fd);
    PollSet pollSet() const;
    /// Calls the callback of each watch that poll() found ready and that still exists.
    void dispatch(const PollSet& set);

    void forget(MessageTarget* target);

private:
    struct QueuedCall {
        MessageTarget* owner;
        Call call;
    };
    struct Timer {
        uint32_t periodMs;
        uint32_t due;
        uint64_t serial;  // order of setting; a replaced timer gets a new one
        std::shared_ptr<TimerCallback> callback;
    };
    struct Watch {
        unsigned interest;
        uint64_t serial;
        std::shared_ptr<FdCallback> callback;
    };
    using TimerKey = std::pair<MessageTarget*, uint32_t>;

    mutable std::mutex mutex_;
    std::deque<QueuedCall> calls_;
    std::map<TimerKey, Timer> timers_;
    std::map<int, Watch> watches_;
    uint64_t nextSerial_ = 1;
};

}  // namespace platform
