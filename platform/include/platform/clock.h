#pragma once
// The tick count: milliseconds as a wrapping uint32 from a monotonic clock. Everything
// that schedules reads "now" from here, so that tests can swap in a virtual clock.

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds, wrapping at 2^32.
    virtual uint32_t now() = 0;
    /// Waits ms milliseconds of this clock's time (a virtual clock just moves on).
    virtual void sleepMs(uint32_t ms) = 0;
};

/// Installs a clock for the whole process; nullptr restores the monotonic clock.
void installClock(Clock* clock);

/// Milliseconds of the installed clock (GetTickCount).
uint32_t tickCount();

/// Sleeps on the installed clock.
void sleepMs(uint32_t ms);

/// A clock that only moves when told to. Thread-safe.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t start = 0) : now_(start) {}
    uint32_t now() override;
    void sleepMs(uint32_t ms) override { advance(ms); }
    /// Moves the clock on by ms (wrapping like the tick count).
    void advance(uint32_t ms);

private:
    std::atomic<uint32_t> now_;
};

}  // namespace platform
