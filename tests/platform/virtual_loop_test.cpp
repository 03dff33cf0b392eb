// Timers and queued calls on virtual time: every expectation is an exact tick.
#include "platform/virtual_loop.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/event_loop.h"
#include "recording_target.h"

namespace {

using platform::kTimerMessage;
using platform_test::MessageLog;
using platform_test::RecordingTarget;

// (tick, timer id) of every timer callback.
using Firings = std::vector<std::pair<uint32_t, uint32_t>>;

class VirtualLoopTest : public ::testing::Test {
protected:
    // setTimer, killTimer and post in namespace platform work on the installed loop. TearDown
    // takes it out again before the member is destroyed, so no pointer to a dead loop stays
    // behind.
    void SetUp() override { platform::installEventLoop(&loop); }
    void TearDown() override { platform::installEventLoop(nullptr); }

    // The tick is read when the timer fires, not when the callback is made, so each entry holds
    // the virtual time of its firing.
    platform::TimerCallback record() {
        return [this](uint32_t id) { firings.emplace_back(platform::tickCount(), id); };
    }

    // Time starts at 1000, so a timer of 30 ms set at once is first due at 1030.
    platform::VirtualLoop loop{1000};
    RecordingTarget target;
    Firings firings;
};

TEST_F(VirtualLoopTest, TimerWithoutCallbackSendsTheTimerMessageWithItsId) {
    platform::setTimer(&target, 11, 30);
    loop.advance(90);
    // The timer id arrives as wParam and lParam is 0. The leading 0 is the default tag of the
    // target.
    EXPECT_EQ(target.log(), (MessageLog{{0, kTimerMessage, 11, 0, 1030},
                                        {0, kTimerMessage, 11, 0, 1060},
                                        {0, kTimerMessage, 11, 0, 1090}}));
}

TEST_F(VirtualLoopTest, ReplacedTimerKeepsOnlyItsNewPeriod) {
    platform::setTimer(&target, 1, 10, record());
    loop.advance(5);
    // Setting the same id again at 1005 drops the firing due at 1010 and counts the new period
    // from now: 1035, then 1065. The next, 1095, lies beyond the end at 1075.
    platform::setTimer(&target, 1, 30, record());
    loop.advance(70);
    EXPECT_EQ(firings, (Firings{{1035, 1}, {1065, 1}}));
}

TEST_F(VirtualLoopTest, KilledTimerNeverFiresAgain) {
    platform::setTimer(&target, 1, 10, record());
    loop.advance(25);
    // Killed at 1025, between the firing at 1020 and the one due at 1030.
    platform::killTimer(&target, 1);
    loop.advance(100);
    EXPECT_EQ(firings, (Firings{{1010, 1}, {1020, 1}}));
}

TEST_F(VirtualLoopTest, TimerMayKillItselfAndADueSiblingFromItsCallback) {
    platform::setTimer(&target, 1, 10, [&](uint32_t id) {
        firings.emplace_back(platform::tickCount(), id);
        platform::killTimer(&target, 1);
        platform::killTimer(&target, 2);  // due at the same tick, set later: must not fire
    });
    platform::setTimer(&target, 2, 10, record());
    loop.advance(50);
    EXPECT_EQ(firings, (Firings{{1010, 1}}));
}

TEST_F(VirtualLoopTest, SiblingReplacedWhileDueWaitsForItsNewPeriod) {
    platform::setTimer(&target, 1, 10, [&](uint32_t id) {
        firings.emplace_back(platform::tickCount(), id);
        // The new period counts from 1010, so timer 2 first fires at 1017, the last tick of the
        // advance, and its old due time of 1010 is void.
        platform::setTimer(&target, 2, 7, record());  // timer 2 was due now as well
    });
    platform::setTimer(&target, 2, 10, record());
    loop.advance(17);
    EXPECT_EQ(firings, (Firings{{1010, 1}, {1017, 2}}));
}

TEST_F(VirtualLoopTest, TimerMayReplaceItselfAndSetOthersFromItsCallback) {
    platform::setTimer(&target, 1, 10, [&](uint32_t id) {
        firings.emplace_back(platform::tickCount(), id);
        // The running callback replaces its own timer and goes on to use its captures, so the loop
        // must keep the callback alive until it returns. The new period counts from 1010, giving
        // 1035 and 1060.
        platform::setTimer(&target, 1, 25, record());
        platform::setTimer(&target, 2, 5, [&](uint32_t other) {
            firings.emplace_back(platform::tickCount(), other);
            platform::killTimer(&target, other);
        });
    });
    loop.advance(60);
    EXPECT_EQ(firings, (Firings{{1010, 1}, {1015, 2}, {1035, 1}, {1060, 1}}));
}

TEST_F(VirtualLoopTest, DueTimersFireByDueTimeThenInTheOrderTheyWereSet) {
    RecordingTarget other;
    platform::setTimer(&target, 3, 20, record());
    platform::setTimer(&other, 1, 20, record());
    platform::setTimer(&target, 2, 10, record());
    loop.advance(20);
    // At 1020 three timers are due. Timer 2 comes last although it has already fired once and its
    // id is below 3, because it was set last.
    EXPECT_EQ(firings, (Firings{{1010, 2}, {1020, 3}, {1020, 1}, {1020, 2}}));
}

TEST_F(VirtualLoopTest, OverdueTimerFiresOnceAndKeepsItsPeriodFromThen) {
    platform::setTimer(&target, 1, 10, record());
    // Only the clock moves here, to 1055, and nothing fires. The next advance finds the timer
    // overdue and fires it once at 1056, not once for each missed period. The following firing is
    // at 1066, not 1060.
    loop.clock().advance(55);  // as when a worker thread sleeps on the virtual clock
    loop.advance(1);
    EXPECT_EQ(firings, (Firings{{1056, 1}}));
    loop.advance(10);
    EXPECT_EQ(firings, (Firings{{1056, 1}, {1066, 1}}));
}

TEST_F(VirtualLoopTest, TimersOfTheSameIdOnTwoTargetsAreTwoTimers) {
    RecordingTarget other;
    platform::setTimer(&target, 1, 10, record());
    platform::setTimer(&other, 1, 15, record());
    // A timer is known by target and id together, so the timer of the other target goes on at 1015
    // and 1030.
    platform::killTimer(&target, 1);
    loop.advance(30);
    EXPECT_EQ(firings, (Firings{{1015, 1}, {1030, 1}}));
}

TEST_F(VirtualLoopTest, TimerFunctionsWithoutALoopDoNothing) {
    // Calls made while no loop is installed are dropped, not kept: nothing fires once the loop is
    // back.
    platform::installEventLoop(nullptr);
    platform::setTimer(&target, 1, 10, record());
    platform::killTimer(&target, 1);
    platform::installEventLoop(&loop);
    loop.advance(50);
    EXPECT_TRUE(firings.empty());
}

TEST_F(VirtualLoopTest, PostsRunInOrderIncludingPostsFromPosts) {
    target.handler = [&](uint32_t message, platform::WParam, platform::LParam) {
        // Message 3 is posted while 2 still waits, so it goes behind 2, and 4 follows 3. The log
        // therefore reads 1, 2, 3, 4.
        if (message == 1) platform::post(&target, 3, 0, 0);
        if (message == 3) platform::post(&target, 4, 0, 0);
    };
    platform::post(&target, 1, 0, 0);
    platform::post(&target, 2, 0, 0);
    loop.runPending();
    // Fatal, because the loop below indexes four entries.
    ASSERT_EQ(target.log().size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(target.log()[i].message, i + 1);
    EXPECT_EQ(loop.now(), 1000u);  // runPending does not move time
}

TEST_F(VirtualLoopTest, PostsFromATimerRunInTheSameMillisecond) {
    platform::setTimer(&target, 1, 10, [&](uint32_t) { platform::post(&target, 7, 0, 0); });
    loop.advance(10);
    // The post runs before the advance returns and is logged with the timer's own tick, 1010.
    EXPECT_EQ(target.log(), (MessageLog{{0, 7, 0, 0, 1010}}));
}

TEST_F(VirtualLoopTest, ForgetDropsPendingPostsAndTimersOfThatTargetOnly) {
    RecordingTarget other;
    platform::post(&target, 1, 0, 0);
    platform::post(&other, 2, 0, 0);
    platform::setTimer(&target, 1, 5);
    // Without a callback the timer shows up in the target's log, so one log covers both posts and
    // timers.
    platform::setTimer(&other, 1, 5);
    loop.forget(&target);
    loop.advance(5);
    EXPECT_TRUE(target.log().empty());
    ASSERT_EQ(other.log().size(), 2u);
    EXPECT_EQ(other.log()[0].message, 2u);
    EXPECT_EQ(other.log()[1].message, kTimerMessage);
    platform::post(&target, 3, 0, 0);  // a forgotten target can still be used afterwards
    loop.runPending();
    EXPECT_EQ(target.log().size(), 1u);
}

TEST(VirtualLoop, InstallsItsClockWhileItLives) {
    {
        // The start is two ticks below the wrap, so 5 ms later the 32-bit count has passed 0 and
        // stands at 3.
        platform::VirtualLoop loop(0xFFFFFFFEu);
        EXPECT_EQ(platform::tickCount(), 0xFFFFFFFEu);
        loop.advance(5);
        EXPECT_EQ(platform::tickCount(), 3u);
        EXPECT_EQ(&loop.clock(), &loop.clock());
        EXPECT_EQ(loop.now(), 3u);
    }
    // The monotonic clock is back: it moves by itself (the dead virtual clock would crash).
    uint32_t before = platform::tickCount();
    platform::sleepMs(2);
    EXPECT_NE(platform::tickCount(), before);
}

TEST(VirtualLoop, TimersAcrossTheTickWrapFireOnTime) {
    platform::VirtualLoop loop(0xFFFFFFF0u);
    Firings firings;
    // The start is 16 ticks below the wrap, so 30 ms later the tick is 14, then 44, where the
    // advance ends. Compared as plain numbers, a due tick of 14 would look long past at the start.
    loop.setTimer(nullptr, 5, 30, [&](uint32_t id) { firings.emplace_back(platform::tickCount(), id); });
    loop.advance(60);
    EXPECT_EQ(firings, (Firings{{14, 5}, {44, 5}}));
}

}  // namespace
