#pragma once
// The link library's 30 ms timer callback: the serial link every tick, network
// supervision every 3rd (90 ms), 12th (360 ms) and 30th (900 ms) tick.

#include <cstdint>

namespace zelk {

struct TimerSchedule {
    uint8_t c3 = 0;
    uint8_t c10 = 0;
    uint8_t c12 = 0;
    /// Called with 90, 360 or 900 when that step runs; tests watch the schedule with it.
    void (*stepObserver)(int periodMs) = nullptr;
};

extern TimerSchedule g_schedule;

/// One 30 ms tick.
void linkTimerCallback();

void resetTimerSchedule();

}  // namespace zelk
