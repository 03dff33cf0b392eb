/*
 * Checks a clock that the tests move by hand, and the process-wide tick count that can be made to
 * read it. The tests move the clock through advance and sleepMs, so the expected ticks are exact.
 * The last one puts such a clock behind tickCount and sleepMs, then removes it and measures real
 * time.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using platform::VirtualClock;

TEST(VirtualClock, WrapsLikeTheTickCount) {
    VirtualClock clock(0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which the 32-bit count keeps 0x10.
    clock.advance(0x20);
    EXPECT_EQ(clock.now(), 0x10u);
}

TEST(VirtualClock, SleepingMovesItOnAtOnce) {
    VirtualClock clock(500);
    clock.sleepMs(1500);
    EXPECT_EQ(clock.now(), 2000u);
}

TEST(VirtualClock, AdvancesFromSeveralThreadsAddUp) {
    VirtualClock clock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&clock] {
            for (int i = 0; i < 1000; ++i) {
                clock.advance(1);
                (void)clock.now();
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(clock.now(), 4000u);
}

TEST(TickCount, FollowsTheInstalledClockUntilItIsRemoved) {
    VirtualClock clock(123456);
    platform::installClock(&clock);
    EXPECT_EQ(platform::tickCount(), 123456u);
    platform::sleepMs(44);  // a virtual sleep returns at once with the clock moved on
    EXPECT_EQ(platform::tickCount(), 123500u);
    platform::installClock(nullptr);

    clock.advance(1000000000);
    uint32_t before = platform::tickCount();
    platform::sleepMs(20);
    // Unsigned subtraction gives the true distance even if the count wraps between the two
    // readings.
    uint32_t slept = platform::tickCount() - before;
    EXPECT_GE(slept, 20u);  // the monotonic clock moved by real time, not by the virtual jump
    EXPECT_LT(slept, 1000000000u);
}

}  // namespace
