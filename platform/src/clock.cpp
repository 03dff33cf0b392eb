#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

class MonotonicClock final : public Clock {
public:
    uint32_t now() override {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<uint32_t>(ms.count());  // wraps every 49.7 days, as the tick count does
    }
    void sleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

struct ClockState {
    std::atomic<Clock*> installed{nullptr};
} clocks;

Clock& current() {
    Clock* clock = clocks.installed.load(std::memory_order_acquire);
    if (clock) return *clock;
    // Never destroyed: destructors of other statics may still read the tick count at exit.
    static Clock* const monotonic = new MonotonicClock;
    return *monotonic;
}

}  // namespace

void installClock(Clock* clock) { clocks.installed.store(clock, std::memory_order_release); }

uint32_t tickCount() { return current().now(); }

void sleepMs(uint32_t ms) { current().sleepMs(ms); }

uint32_t VirtualClock::now() { return now_.load(std::memory_order_acquire); }

void VirtualClock::advance(uint32_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }

}  // namespace platform
