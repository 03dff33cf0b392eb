/*
 * Keeps queued calls, timers and descriptor watches and runs them for an event loop. A loop pass
 * uses runCalls and fireDueTimers, then polls the descriptors that pollSet lists and hands the
 * results to dispatch. Work is picked under mutex_, which is released before calling out, so a
 * callback may post, set, kill or unwatch. Serials from one counter mark each setting of a timer
 * or watch; by them an earlier snapshot is matched with what is still there.
 */
#include "loop_core.h"

#include <algorithm>
#include <tuple>

namespace platform {
namespace {

// Tick counts wrap, so "a is before b" is the sign of their difference.
int32_t ticksBetween(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }

unsigned readyBits(short revents) {
    unsigned ready = 0;
    if (revents & POLLIN) ready |= kReadable;
    if (revents & POLLOUT) ready |= kWritable;
    if (revents & (POLLERR | POLLNVAL)) ready |= kFdError;
    if (revents & POLLHUP) ready |= kFdHangUp;
    return ready;
}

// No interest gives 0 events; poll() still reports errors and hang-ups for such a descriptor.
short pollEvents(unsigned interest) {
    short events = 0;
    if (interest & kWantRead) events |= POLLIN;
    if (interest & kWantWrite) events |= POLLOUT;
    return events;
}

}  // namespace

void LoopCore::postCall(MessageTarget* owner, Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back({owner, std::move(call)});
}

bool LoopCore::hasCalls() const {
    std::lock_guard lock(mutex_);
    return !calls_.empty();
}

size_t LoopCore::callCount() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

size_t LoopCore::runCalls(std::optional<size_t> limit) {
    size_t done = 0;
    for (; !limit || done < *limit; ++done) {
        Call call;
        {
            std::lock_guard lock(mutex_);
            if (calls_.empty()) break;
            call = std::move(calls_.front().call);
            calls_.pop_front();
        }
        call();
    }
    return done;
}

void LoopCore::setTimer(MessageTarget* target, uint32_t id, uint32_t periodMs, TimerCallback callback, uint32_t now) {
    periodMs = std::max<uint32_t>(periodMs, 1);  // a zero period would fire without end
    Timer timer{periodMs, now + periodMs, 0, callback ? std::make_shared<TimerCallback>(std::move(callback)) : nullptr};
    std::lock_guard lock(mutex_);
    timer.serial = nextSerial_++;
    std::swap(timers_[{target, id}], timer);
}  // the replaced callback is destroyed here, unlocked: its captures may call back into the loop

void LoopCore::killTimer(MessageTarget* target, uint32_t id) {
    // Declared before the lock so that it is destroyed after the unlock: freeing the callback's
    // captures may call back into the loop, which would deadlock on mutex_.
    decltype(timers_)::node_type killed;
    std::lock_guard lock(mutex_);
    killed = timers_.extract({target, id});
}

size_t LoopCore::fireDueTimers(uint32_t now) {
    struct Due {
        int32_t lateness;
        uint64_t serial;
        TimerKey key;
    };
    std::vector<Due> due;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, timer] : timers_) {
            // Survives the wrap: due 0xFFFFFFF0 and now 0x10 give 32 ms late, as long as the two
            // lie less than 2^31 ms apart.
            int32_t late = ticksBetween(timer.due, now);
            if (late >= 0) due.push_back({late, timer.serial, key});
        }
    }
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return std::tie(b.lateness, a.serial) < std::tie(a.lateness, b.serial);  // most overdue first
    });
    size_t fired = 0;
    for (const Due& d : due) {
        std::shared_ptr<TimerCallback> callback;
        {
            std::lock_guard lock(mutex_);
            auto it = timers_.find(d.key);
            // Killed or replaced by a callback that ran before it in this pass.
            if (it == timers_.end() || it->second.serial != d.serial) continue;
            Timer& timer = it->second;
            // Counting on from the due time keeps the rhythm: period 30, due 100, fired at 105
            // gives 130. Fired at 200, 130 is past too, so the timer is next due at 230.
            timer.due += timer.periodMs;
            if (ticksBetween(timer.due, now) >= 0) timer.due = now + timer.periodMs;  // missed periods are dropped
            // Shared ownership keeps the function alive while it runs, even if it kills or
            // replaces its own timer.
            callback = timer.callback;
        }
        ++fired;
        if (callback)
            (*callback)(d.key.second);
        else
            send(d.key.first, kTimerMessage, d.key.second, 0);
    }
    return fired;
}

std::optional<uint32_t> LoopCore::msUntilNextTimer(uint32_t now) const {
    std::lock_guard lock(mutex_);
    std::optional<uint32_t> next;
    for (const auto& entry : timers_) {
        // An overdue timer gives a negative difference; without the clamp the cast would turn it
        // into a wait of weeks.
        uint32_t wait = static_cast<uint32_t>(std::max(ticksBetween(now, entry.second.due), 0));
        if (!next || wait < *next) next = wait;
    }
    return next;
}

void LoopCore::watchFd(int fd, unsigned interest, FdCallback callback) {
    Watch watch{interest, 0, std::make_shared<FdCallback>(std::move(callback))};
    std::lock_guard lock(mutex_);
    watch.serial = nextSerial_++;
    std::swap(watches_[fd], watch);
}

void LoopCore::unwatchFd(int fd) {
    decltype(watches_)::node_type dropped;
    std::lock_guard lock(mutex_);
    dropped = watches_.extract(fd);
}

LoopCore::PollSet LoopCore::pollSet() const {
    PollSet set;
    std::lock_guard lock(mutex_);
    for (const auto& [fd, watch] : watches_) {
        set.fds.push_back({fd, pollEvents(watch.interest), 0});
        set.serials.push_back(watch.serial);
    }
    return set;
}

void LoopCore::dispatch(const PollSet& set) {
    // Only the first serials.size() entries are watches; descriptors a loop appended after them
    // are not looked at.
    for (size_t i = 0; i < set.serials.size(); ++i) {
        unsigned ready = readyBits(set.fds[i].revents);
        if (!ready) continue;
        std::shared_ptr<FdCallback> callback;
        {
            std::lock_guard lock(mutex_);
            auto it = watches_.find(set.fds[i].fd);
            // A callback earlier in this pass may have unwatched the descriptor, or its number may
            // have been watched anew; the old result must not reach the new watch.
            if (it == watches_.end() || it->second.serial != set.serials[i]) continue;
            callback = it->second.callback;
        }
        (*callback)(ready);
    }
}

void LoopCore::forget(MessageTarget* target) {
    if (!target) return;
    std::vector<QueuedCall> droppedCalls;
    std::vector<Timer> droppedTimers;
    std::lock_guard lock(mutex_);
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->owner != target) {
            ++it;
            continue;
        }
        droppedCalls.push_back(std::move(*it));
        it = calls_.erase(it);
    }
    // Keys sort by target and then id, so id 0 finds the start of the target's run of timers.
    for (auto it = timers_.lower_bound({target, 0}); it != timers_.end() && it->first.first == target;) {
        droppedTimers.push_back(std::move(it->second));
        it = timers_.erase(it);
    }
}

}  // namespace platform
