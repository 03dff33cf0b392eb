// The Qt event loop of the platform layer: queued calls from any thread, timers with and
// without callbacks, descriptor watches and forget(), all run by Qt's own loop.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/gui/gui_fixture.h"
#include "gui/shell/qt_event_loop.h"
#include "platform/event_loop.h"
#include "support/recording_window.h"

namespace {

using testing_support::RecordingWindow;

// Lets Qt run until pred holds or timeoutMs pass (real time, bounded).
bool runQtUntil(const std::function<bool()>& pred, int timeoutMs = 2000) {
    // The condition is tested before the clock, so one that already holds returns true without
    // running Qt at all. A timeout is returned rather than reported, which is why callers wrap the
    // call in an assertion.
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > timeoutMs) return false;
        // The 5 ms limit makes Qt hand control back even while events keep arriving, so the
        // condition and the timeout are still checked.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs Qt for the whole time with no early exit. Tests use it to show that something does not
// happen: a timer or watch left alive by mistake gets several periods in which to betray itself.
void runQtFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Owns both ends of a pipe. They are non-blocking, so a callback that reads until nothing is left
// returns instead of hanging the loop. A test that closes an end itself must set that member to
// -1, or the destructor closes the number a second time.
struct Pipe {
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
    int read = -1;
    int write = -1;
};

// Installs the loop under test for the platform functions, so platform::post and
// platform::setTimer reach the same object as direct calls on the member. It is uninstalled in
// TearDown, before the member is destroyed.
class QtEventLoopTest : public gui_testing::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        platform::installEventLoop(&loop);
    }
    void TearDown() override {
        platform::installEventLoop(nullptr);
        GuiTest::TearDown();
    }
    norvi::QtEventLoop loop;
};

TEST_F(QtEventLoopTest, CallsPostedFromOtherThreadsRunOnTheGuiThreadInEachThreadsOrder) {
    constexpr int kThreads = 3, kPosts = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> total{0};
    // A plain bool and plain vectors are enough because the calls are meant to run on the GUI
    // thread alone. The threads are joined before Qt runs, so all 3 x 200 = 600 calls are queued
    // by then.
    bool allOnGuiThread = true;
    const QThread* gui = QThread::currentThread();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                loop.postCall(nullptr, [&, t, i] {
                    allOnGuiThread = allOnGuiThread && QThread::currentThread() == gui;
                    seen[size_t(t)].push_back(i);
                    ++total;
                });
        });
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(runQtUntil([&] { return total == kThreads * kPosts; }));
    EXPECT_TRUE(allOnGuiThread);
    // Order is promised within one posting thread only; how the three threads interleave is left
    // open.
    for (const auto& order : seen) {
        ASSERT_EQ(order.size(), size_t(kPosts));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
}

TEST_F(QtEventLoopTest, PostedMessagesReachTheTargetsWindowProcedure) {
    RecordingWindow window;
    ASSERT_TRUE(platform::post(&window, 1125, 7, 32));
    EXPECT_TRUE(window.received.empty());  // not before the loop runs
    ASSERT_TRUE(runQtUntil([&] { return !window.received.empty(); }));
    EXPECT_EQ(1125u, window.received[0].message);
    EXPECT_EQ(7u, window.received[0].wParam);
    EXPECT_EQ(32, window.received[0].lParam);
}

TEST_F(QtEventLoopTest, ATimerWithoutCallbackSendsTimerMessagesUntilKilled) {
    RecordingWindow window;
    platform::setTimer(&window, 3, 10);
    // Three messages show that the timer repeats rather than firing once.
    ASSERT_TRUE(runQtUntil([&] { return window.count(platform::kTimerMessage) >= 3; }));
    for (const auto& m : window.received) EXPECT_EQ(3u, m.wParam);
    platform::killTimer(&window, 3);
    // The count is taken after the kill, then five periods of 10 ms pass in which it must not
    // grow.
    const size_t fired = window.received.size();
    runQtFor(50);
    EXPECT_EQ(fired, window.received.size());
}

TEST_F(QtEventLoopTest, ATimerCallbackMayKillItsOwnTimer) {
    RecordingWindow window;
    int calls = 0;
    platform::setTimer(&window, 11, 5, [&](uint32_t id) {
        EXPECT_EQ(11u, id);
        // The kill happens while the timer's own callback is running, so the loop has to survive
        // losing the timer it is just serving.
        if (++calls == 2) platform::killTimer(&window, 11);
    });
    ASSERT_TRUE(runQtUntil([&] { return calls == 2; }));
    runQtFor(40);
    EXPECT_EQ(2, calls);
    EXPECT_TRUE(window.received.empty());  // a timer with a callback sends no message
}

TEST_F(QtEventLoopTest, SettingATimerAgainReplacesIt) {
    RecordingWindow window;
    int first = 0, second = 0;
    platform::setTimer(&window, 1, 5, [&](uint32_t) { ++first; });
    // Same window and same id, so this replaces the callback before the first one had a chance to
    // run.
    platform::setTimer(&window, 1, 5, [&](uint32_t) { ++second; });
    ASSERT_TRUE(runQtUntil([&] { return second >= 2; }));
    EXPECT_EQ(0, first);
    platform::killTimer(&window, 1);
}

TEST_F(QtEventLoopTest, TimersSetFromAnotherThreadRunOnTheGuiThread) {
    RecordingWindow window;
    // The setting thread runs no Qt loop and has ended before the wait begins, so the timer can
    // fire only if it was handed over to the GUI thread.
    std::thread([&] { platform::setTimer(&window, 4, 5); }).join();
    ASSERT_TRUE(runQtUntil([&] { return window.count(platform::kTimerMessage) >= 1; }));
    platform::killTimer(&window, 4);
}

TEST_F(QtEventLoopTest, AWatchedPipeReportsReadableThenHangUp) {
    Pipe pipe;
    std::vector<unsigned> reports;
    loop.watchFd(pipe.read, platform::kWantRead, [&](unsigned ready) {
        reports.push_back(ready);
        char buffer[16];
        // Empties the pipe, since unread data would keep it readable and be reported again and
        // again.
        while (::read(pipe.read, buffer, sizeof buffer) > 0) {
        }
    });
    ASSERT_EQ(1, ::write(pipe.write, "x", 1));
    ASSERT_TRUE(runQtUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(unsigned(platform::kReadable), reports[0]);

    ::close(pipe.write);
    // Keeps the destructor from closing this number again.
    pipe.write = -1;
    ASSERT_TRUE(runQtUntil([&] { return (reports.back() & platform::kFdHangUp) != 0; }));
    loop.unwatchFd(pipe.read);
}

TEST_F(QtEventLoopTest, AnUnwatchedDescriptorIsNotReportedAgain) {
    Pipe pipe;
    int reports = 0;
    loop.watchFd(pipe.read, platform::kWantRead, [&](unsigned) { ++reports; });
    loop.unwatchFd(pipe.read);
    ASSERT_EQ(1, ::write(pipe.write, "x", 1));
    runQtFor(40);
    EXPECT_EQ(0, reports);
}

TEST_F(QtEventLoopTest, AWatchWithoutInterestStillReportsTheHangUp) {
    Pipe pipe;
    unsigned last = 0;
    // With an interest of 0 the callback may run only for the hang-up. The byte written below is
    // never read, so the hang-up must come through with data still waiting.
    loop.watchFd(pipe.read, 0, [&](unsigned ready) { last = ready; });
    ASSERT_EQ(1, ::write(pipe.write, "x", 1));  // data alone is not reported
    runQtFor(40);
    EXPECT_EQ(0u, last);
    ::close(pipe.write);
    pipe.write = -1;
    ASSERT_TRUE(runQtUntil([&] { return last != 0; }));
    EXPECT_TRUE(last & platform::kFdHangUp);
    loop.unwatchFd(pipe.read);
}

TEST_F(QtEventLoopTest, ForgetDropsTheTargetsQueuedCallsAndTimers) {
    RecordingWindow forgotten, kept;
    platform::post(&forgotten, 1, 0, 0);
    platform::post(&kept, 2, 0, 0);
    platform::setTimer(&forgotten, 1, 5);
    // Both the queued message and the 5 ms timer of this window must go, while the message queued
    // for the other window is still delivered.
    loop.forget(&forgotten);
    ASSERT_TRUE(runQtUntil([&] { return kept.received.size() == 1; }));
    runQtFor(40);
    EXPECT_TRUE(forgotten.received.empty());
}

TEST_F(QtEventLoopTest, ACallThatKeepsPostingItselfDoesNotStarveTimers) {
    RecordingWindow window;
    bool stop = false;
    // The function posts itself again through a reference to this local, so the queue is never
    // empty while stop is false. Setting stop and running Qt once more lets the last queued call
    // finish before the locals it refers to are gone.
    std::function<void()> again = [&] {
        if (!stop) loop.postCall(nullptr, again);
    };
    loop.postCall(nullptr, again);
    platform::setTimer(&window, 1, 5);
    EXPECT_TRUE(runQtUntil([&] { return window.count(platform::kTimerMessage) >= 1; }));
    stop = true;
    platform::killTimer(&window, 1);
    runQtFor(10);
}

}  // namespace
