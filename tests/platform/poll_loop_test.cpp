// The real-time loop: what only real time and real threads can show. Each test is bounded
// by a watchdog timer or a runUntil limit of at most 2 s.
#include "platform/poll_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "recording_target.h"

namespace {

using platform_test::RecordingTarget;

constexpr uint32_t kLimitMs = 2000;

class PollLoopTest : public ::testing::Test {
protected:
    void SetUp() override { platform::installEventLoop(&loop); }
    void TearDown() override { platform::installEventLoop(nullptr); }

    // Makes run() end after kLimitMs at the latest, and says whether it had to.
    void armWatchdog() {
        loop.setTimer(nullptr, 999, kLimitMs, [this](uint32_t) {
            watchdogFired = true;
            loop.quit();
        });
    }

    platform::PollLoop loop;
    bool watchdogFired = false;
};

TEST_F(PollLoopTest, TimerMessageReachesTheWindowProcedure) {
    RecordingTarget target;
    platform::setTimer(&target, 3, 5);
    ASSERT_TRUE(loop.runUntil([&] { return target.log().size() >= 3; }, kLimitMs));
    for (const auto& m : target.log()) {
        EXPECT_EQ(m.message, platform::kTimerMessage);
        EXPECT_EQ(m.wParam, 3u);
    }
}

TEST_F(PollLoopTest, TimerKillingItselfFiresOnce) {
    int fired = 0;
    platform::setTimer(nullptr, 1, 2, [&](uint32_t id) {
        ++fired;
        platform::killTimer(nullptr, id);
    });
    ASSERT_TRUE(loop.runUntil([&] { return fired > 0; }, kLimitMs));
    loop.runFor(20);
    EXPECT_EQ(fired, 1);
}

TEST_F(PollLoopTest, QuitFromAnotherThreadEndsRun) {
    armWatchdog();
    std::atomic<bool> running{false};
    loop.postCall(nullptr, [&] { running = true; });
    std::thread quitter([&] {
        while (!running) std::this_thread::yield();
        loop.quit();
    });
    loop.run();
    quitter.join();
    EXPECT_FALSE(watchdogFired);
}

TEST_F(PollLoopTest, QuitBeforeRunMakesRunReturnAtOnce) {
    armWatchdog();
    loop.quit();
    loop.run();
    EXPECT_FALSE(watchdogFired);
}

TEST_F(PollLoopTest, TimerSetFromAnotherThreadWakesAWaitingLoop) {
    armWatchdog();
    std::atomic<bool> running{false};
    bool fired = false;
    loop.postCall(nullptr, [&] { running = true; });
    std::thread setter([&] {
        while (!running) std::this_thread::yield();
        loop.setTimer(nullptr, 1, 1, [&](uint32_t) {
            fired = true;
            loop.quit();
        });
    });
    loop.run();  // waits on the watchdog's 2 s unless the new timer cuts the wait short
    setter.join();
    EXPECT_TRUE(fired);
    EXPECT_FALSE(watchdogFired);
}

TEST_F(PollLoopTest, RunUntilGivesUpAfterItsTimeout) {
    uint32_t start = platform::tickCount();
    EXPECT_FALSE(loop.runUntil([] { return false; }, 30));
    EXPECT_GE(platform::tickCount() - start, 30u);
}

TEST_F(PollLoopTest, ACallThatKeepsPostingItselfDoesNotStarveTimers) {
    std::function<void()> again = [&] { loop.postCall(nullptr, again); };
    loop.postCall(nullptr, again);
    bool fired = false;
    loop.setTimer(nullptr, 1, 5, [&](uint32_t) { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, kLimitMs));
}

}  // namespace
