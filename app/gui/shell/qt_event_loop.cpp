/*
 * Runs posted calls, timer ticks and descriptor events on the thread that created the loop. Posted
 * calls wait in a mutex-guarded queue that drain() works through, started by a queued Qt
 * invocation. Timer and watch changes take effect at once on the loop's thread; from another
 * thread they pass through the same queue. Each timer and watch carries a serial number, by which
 * fire() and dispatch() drop a signal from one that has since been replaced or removed.
 */
#include "gui/shell/qt_event_loop.h"

#include <poll.h>

#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace norvi {
namespace {

// A watch without read or write interest waits only for the error and hang-up that poll
// always reports; no notifier exists for that, so such a descriptor is polled this often.
constexpr int kErrorPollMs = 10;

// Translates poll's result into the platform's bits, which can combine: POLLIN with POLLHUP gives
// kReadable | kFdHangUp, so data left before a hang-up can still be read. An invalid descriptor
// (POLLNVAL) is reported as an error.
unsigned readyBits(short revents) {
    unsigned ready = 0;
    if (revents & POLLIN) ready |= platform::kReadable;
    if (revents & POLLOUT) ready |= platform::kWritable;
    if (revents & (POLLERR | POLLNVAL)) ready |= platform::kFdError;
    if (revents & POLLHUP) ready |= platform::kFdHangUp;
    return ready;
}

// Interest in neither direction gives 0, with which poll still reports errors and hang-ups.
short pollEvents(unsigned interest) {
    short events = 0;
    if (interest & platform::kWantRead) events |= POLLIN;
    if (interest & platform::kWantWrite) events |= POLLOUT;
    return events;
}

// Stops a Qt object at once and deletes it once control is back in the loop: it may be
// the very timer or notifier whose signal is being handled.
void retire(QTimer* timer) {
    if (!timer) return;
    timer->stop();
    timer->deleteLater();
}

void retire(QSocketNotifier* notifier) {
    if (!notifier) return;
    // Disabling comes first because deletion is deferred: an enabled notifier would go on watching
    // a descriptor that the caller may close in the meantime.
    notifier->setEnabled(false);
    notifier->deleteLater();
}

}  // namespace

struct QtEventLoop::Impl {
    struct QueuedCall {
        platform::MessageTarget* owner;
        platform::Call call;
    };
    struct Timer {
        QTimer* qtimer = nullptr;
        // Tells this setting of the timer from earlier ones under the same target and id.
        uint64_t serial = 0;
        // Null when the timer was set without a callback; fire() then sends kTimerMessage to the
        // target instead.
        std::shared_ptr<platform::TimerCallback> callback;
    };
    struct Watch {
        unsigned interest = 0;
        uint64_t serial = 0;
        std::shared_ptr<platform::FdCallback> callback;
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
        QTimer* errorPoll = nullptr;
    };
    using TimerKey = std::pair<platform::MessageTarget*, uint32_t>;

    QObject context;  // owns every QTimer and notifier; queued drains die with it

    std::mutex callsMutex;
    std::deque<QueuedCall> calls;
    // True while a drain is queued but has not begun, so that many posts share one invocation.
    // Guarded by callsMutex, like the queue.
    bool drainScheduled = false;

    // Timers and watches are touched on the loop's thread only.
    std::map<TimerKey, Timer> timers;
    std::map<int, Watch> watches;
    // Timers and watches draw from one counter, so a key that is used again gets a new number.
    uint64_t nextSerial = 1;

    bool onLoopThread() const { return QThread::currentThread() == context.thread(); }

    // The caller holds callsMutex. The connection must be a queued one: drain() locks the same
    // mutex, and a direct call from the loop's own thread would deadlock.
    void scheduleDrainLocked() {
        if (drainScheduled) return;
        drainScheduled = true;
        QMetaObject::invokeMethod(&context, [this] { drain(); }, Qt::QueuedConnection);
    }

    // Runs the calls queued before this drain began; calls they queue wait for the next
    // one, so a call that keeps posting itself cannot starve the rest of the program.
    void drain() {
        size_t count;
        {
            std::lock_guard lock(callsMutex);
            // Cleared before any call runs, so a call that posts another schedules a new drain.
            // With three calls queued, count is 3, and a fourth posted by the first is left for
            // that next drain.
            drainScheduled = false;
            count = calls.size();
        }
        for (size_t i = 0; i < count; ++i) {
            platform::Call call;
            {
                // The lock covers only the removal from the queue; the call itself runs unlocked,
                // since it may post calls or forget a target.
                std::lock_guard lock(callsMutex);
                if (calls.empty()) break;  // forget() dropped some meanwhile
                call = std::move(calls.front().call);
                calls.pop_front();
            }
            call();
        }
    }

    void setTimer(platform::MessageTarget* target, uint32_t id, uint32_t periodMs,
                  platform::TimerCallback callback) {
        // A new key gets an empty entry, whose null qtimer retire() ignores; a known key has its
        // old timer stopped and replaced.
        Timer& timer = timers[{target, id}];
        retire(timer.qtimer);
        timer.serial = nextSerial++;
        timer.callback = callback ? std::make_shared<platform::TimerCallback>(std::move(callback)) : nullptr;
        timer.qtimer = new QTimer(&context);
        timer.qtimer->setTimerType(Qt::PreciseTimer);
        // Captured by value, so the connection keeps the number of this setting even after the map
        // entry gets a newer one.
        const uint64_t serial = timer.serial;
        QObject::connect(timer.qtimer, &QTimer::timeout, &context,
                         [this, target, id, serial] { fire(target, id, serial); });
        // A period of 0 becomes 1 ms, because a QTimer with interval 0 fires on every pass of the
        // loop and would keep it busy.
        timer.qtimer->start(int(std::max<uint32_t>(periodMs, 1)));
    }

    void fire(platform::MessageTarget* target, uint32_t id, uint64_t serial) {
        auto it = timers.find({target, id});
        if (it == timers.end() || it->second.serial != serial) return;
        std::shared_ptr<platform::TimerCallback> callback = it->second.callback;  // survives a kill inside
        if (callback)
            (*callback)(id);
        else
            platform::send(target, platform::kTimerMessage, id, 0);
    }

    void killTimer(platform::MessageTarget* target, uint32_t id) {
        auto it = timers.find({target, id});
        if (it == timers.end()) return;
        retire(it->second.qtimer);
        timers.erase(it);
    }

    void watchFd(int fd, unsigned interest, platform::FdCallback callback) {
        // A descriptor has at most one watch, so a new one replaces the old along with its
        // notifiers.
        unwatchFd(fd);
        Watch& watch = watches[fd];
        watch.interest = interest;
        watch.serial = nextSerial++;
        watch.callback = std::make_shared<platform::FdCallback>(std::move(callback));
        const uint64_t serial = watch.serial;
        // Both notifiers and the error timer lead to the same dispatch(), which finds out for
        // itself what is ready. If a descriptor becomes readable and writable together, the first
        // activation reports both bits and the second polls afresh.
        auto activate = [this, fd, serial] { dispatch(fd, serial); };
        if (interest & platform::kWantRead) {
            watch.read = new QSocketNotifier(fd, QSocketNotifier::Read, &context);
            QObject::connect(watch.read, &QSocketNotifier::activated, &context, activate);
        }
        if (interest & platform::kWantWrite) {
            watch.write = new QSocketNotifier(fd, QSocketNotifier::Write, &context);
            QObject::connect(watch.write, &QSocketNotifier::activated, &context, activate);
        }
        if (!(interest & (platform::kWantRead | platform::kWantWrite))) {
            watch.errorPoll = new QTimer(&context);
            QObject::connect(watch.errorPoll, &QTimer::timeout, &context, activate);
            watch.errorPoll->start(kErrorPollMs);
        }
    }

    // A notifier only says "look": what poll reports now is what the watch is told.
    void dispatch(int fd, uint64_t serial) {
        auto it = watches.find(fd);
        if (it == watches.end() || it->second.serial != serial) return;
        pollfd p{fd, pollEvents(it->second.interest), 0};
        // A timeout of 0 keeps the GUI thread from waiting. Nothing ready any more (0) and a
        // failed poll (-1) both end here without a callback.
        if (::poll(&p, 1, 0) <= 0) return;
        const unsigned ready = readyBits(p.revents);
        if (!ready) return;
        // This copy keeps the callback alive while it runs, even if it unwatches or rewatches its
        // own descriptor and so erases the map entry.
        std::shared_ptr<platform::FdCallback> callback = it->second.callback;
        (*callback)(ready);
    }

    void unwatchFd(int fd) {
        auto it = watches.find(fd);
        if (it == watches.end()) return;
        retire(it->second.read);
        retire(it->second.write);
        retire(it->second.errorPoll);
        watches.erase(it);
    }

    void forgetTimers(platform::MessageTarget* target) {
        // Keys sort by target first and id second, so one target's timers lie side by side,
        // starting at the lowest possible id, 0.
        for (auto it = timers.lower_bound({target, 0}); it != timers.end() && it->first.first == target;) {
            retire(it->second.qtimer);
            it = timers.erase(it);
        }
    }

    // Changes asked for from another thread are carried out on the loop's thread.
    template <class F>
    void onLoop(F&& change) {
        if (onLoopThread()) {
            change();
            return;
        }
        // The change takes its turn behind calls already queued, so a set followed by a kill from
        // one thread is carried out in that order.
        std::lock_guard lock(callsMutex);
        calls.push_back({nullptr, std::forward<F>(change)});
        scheduleDrainLocked();
    }
};

QtEventLoop::QtEventLoop() : impl_(std::make_unique<Impl>()) {}

QtEventLoop::~QtEventLoop() {
    // Only the installed loop is uninstalled, so destroying another instance leaves the current
    // one in place. This happens before impl_ and its timers go.
    if (platform::eventLoop() == this) platform::installEventLoop(nullptr);
}

void QtEventLoop::postCall(platform::MessageTarget* owner, platform::Call call) {
    std::lock_guard lock(impl_->callsMutex);
    impl_->calls.push_back({owner, std::move(call)});
    impl_->scheduleDrainLocked();
}

void QtEventLoop::setTimer(platform::MessageTarget* target, uint32_t id, uint32_t periodMs,
                           platform::TimerCallback callback) {
    impl_->onLoop([this, target, id, periodMs, callback = std::move(callback)]() mutable {
        impl_->setTimer(target, id, periodMs, std::move(callback));
    });
}

void QtEventLoop::killTimer(platform::MessageTarget* target, uint32_t id) {
    impl_->onLoop([this, target, id] { impl_->killTimer(target, id); });
}

void QtEventLoop::watchFd(int fd, unsigned interest, platform::FdCallback callback) {
    impl_->onLoop([this, fd, interest, callback = std::move(callback)]() mutable {
        impl_->watchFd(fd, interest, std::move(callback));
    });
}

void QtEventLoop::unwatchFd(int fd) {
    impl_->onLoop([this, fd] { impl_->unwatchFd(fd); });
}

void QtEventLoop::forget(platform::MessageTarget* target) {
    if (!target) return;
    // Declared outside the locked block so that it outlives the lock; destroying captures under
    // the lock would deadlock if one of them posted a call.
    std::deque<Impl::QueuedCall> dropped;  // destroyed unlocked: captures may post again
    {
        std::lock_guard lock(impl_->callsMutex);
        for (auto it = impl_->calls.begin(); it != impl_->calls.end();) {
            if (it->owner == target) {
                dropped.push_back(std::move(*it));
                it = impl_->calls.erase(it);
            } else {
                ++it;
            }
        }
    }
    impl_->onLoop([this, target] { impl_->forgetTimers(target); });
}

}  // namespace norvi
