// What both loops must do alike: queued calls from any thread, and descriptor watches.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "loop_driver.h"
#include "recording_target.h"

namespace {

using platform_test::LoopDriver;

// Owns both ends of a non-blocking pipe. Either end can be closed early to provoke a hang-up or an
// error at the other.
struct Pipe {
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        // The member becomes -1 as the descriptor is closed, so the destructor does not close the
        // same number again after a test has closed this end itself.
        if (read >= 0) ::close(std::exchange(read, -1));
    }
    void closeWrite() {
        if (write >= 0) ::close(std::exchange(write, -1));
    }
    int read = -1;
    int write = -1;
};

// Runs each test body once per loop type. The loop is installed for the length of the test so that
// platform::post reaches it too, and LoopDriver hides how each loop is made to run.
template <class Loop>
class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override { platform::installEventLoop(&loop); }
    void TearDown() override { platform::installEventLoop(nullptr); }
    bool runUntil(const std::function<bool()>& pred) { return LoopDriver<Loop>::runUntil(loop, pred); }
    void settle() { LoopDriver<Loop>::settle(loop); }

    Loop loop;
};

using Loops = ::testing::Types<platform::VirtualLoop, platform::PollLoop>;
TYPED_TEST_SUITE(EventLoopTest, Loops);

TYPED_TEST(EventLoopTest, PostsFromOtherThreadsKeepEachThreadsOrder) {
    constexpr int kThreads = 3;
    constexpr int kPosts = 500;
    // The posted calls run while this thread drives the loop, so the inner vectors need no lock;
    // the other threads only post.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                this->loop.postCall(nullptr, [&, t, i] {
                    seen[t].push_back(i);
                    ++total;
                });
        });
    bool done = this->runUntil([&] { return total == kThreads * kPosts; });
    // The threads are joined before the assertion, because a failed ASSERT returns from the test
    // and destroying a joinable std::thread ends the process.
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(done);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t{kPosts});
        for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TYPED_TEST(EventLoopTest, ForgetDropsThePostsOfATargetButNotOthers) {
    platform_test::RecordingTarget target;
    bool marker = false;
    platform::post(&target, 1, 0, 0);
    // The marker is queued between the two posts of the target. Once it has run, the first post
    // has had its turn, and settle() then gives the second one its chance to show up wrongly.
    this->loop.postCall(nullptr, [&] { marker = true; });
    platform::post(&target, 2, 0, 0);
    this->loop.forget(&target);
    ASSERT_TRUE(this->runUntil([&] { return marker; }));
    this->settle();
    EXPECT_TRUE(target.log().empty());
}

TYPED_TEST(EventLoopTest, WatchReportsReadableData) {
    Pipe pipe;
    std::vector<unsigned> reports;
    this->loop.watchFd(pipe.read, platform::kWantRead, [&](unsigned ready) {
        reports.push_back(ready);
        char byte;
        // Taking the only byte makes the pipe unreadable again, so the single report expected
        // below also proves that the watch stays quiet without data.
        EXPECT_EQ(::read(pipe.read, &byte, 1), 1);
    });
    this->settle();
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(::write(pipe.write, "x", 1), 1);
    ASSERT_TRUE(this->runUntil([&] { return !reports.empty(); }));
    this->settle();
    EXPECT_EQ(reports, std::vector<unsigned>{platform::kReadable});
}

TYPED_TEST(EventLoopTest, WatchReportsWritable) {
    Pipe pipe;
    unsigned ready = 0;
    this->loop.watchFd(pipe.write, platform::kWantWrite, [&](unsigned r) {
        ready = r;
        // An empty pipe stays writable, so the callback ends its own watch instead of being called
        // on every turn of the loop.
        this->loop.unwatchFd(pipe.write);
    });
    ASSERT_TRUE(this->runUntil([&] { return ready != 0; }));
    EXPECT_EQ(ready, unsigned{platform::kWritable});
}

TYPED_TEST(EventLoopTest, HangUpAndErrorAreReportedWithoutInterest) {
    Pipe hungUp;
    Pipe broken;
    unsigned hangUpReady = 0;
    unsigned errorReady = 0;
    // An interest of 0 asks for neither reading nor writing, so whatever arrives here is reported
    // unasked.
    this->loop.watchFd(hungUp.read, 0, [&](unsigned r) {
        hangUpReady = r;
        this->loop.unwatchFd(hungUp.read);
    });
    this->loop.watchFd(broken.write, 0, [&](unsigned r) {
        errorReady = r;
        this->loop.unwatchFd(broken.write);
    });
    this->settle();
    EXPECT_EQ(hangUpReady | errorReady, 0u);
    hungUp.closeWrite();  // the reader sees a hang-up
    broken.closeRead();   // the writer sees an error
    ASSERT_TRUE(this->runUntil([&] { return hangUpReady && errorReady; }));
    // The hang-up must come alone, while the error is tested as one bit and may come with others.
    EXPECT_EQ(hangUpReady, unsigned{platform::kFdHangUp});
    EXPECT_TRUE(errorReady & platform::kFdError);
}

TYPED_TEST(EventLoopTest, UnwatchedOrReplacedWatchIsNotCalledAgain) {
    Pipe pipe;
    int first = 0;
    int second = 0;
    int third = 0;
    ASSERT_EQ(::write(pipe.write, "x", 1), 1);  // stays unread: the descriptor stays readable
    this->loop.watchFd(pipe.read, platform::kWantRead, [&](unsigned) {
        ++first;
        // The watch is replaced from inside its own callback. As the byte is still unread, the new
        // callback is due at once, and the old one must not run a second time.
        this->loop.watchFd(pipe.read, platform::kWantRead, [&](unsigned) {
            ++second;
            this->loop.unwatchFd(pipe.read);
        });
    });
    ASSERT_TRUE(this->runUntil([&] { return second > 0; }));
    this->settle();
    // The pipe has room, so this callback would run during settle() if unwatchFd left anything
    // behind.
    this->loop.watchFd(pipe.write, platform::kWantWrite, [&](unsigned) { ++third; });
    this->loop.unwatchFd(pipe.write);
    this->settle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 0);
}

}  // namespace
