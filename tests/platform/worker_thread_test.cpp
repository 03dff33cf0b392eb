/*
 * Checks how a WorkerThread names, joins and hands over its thread. The bodies write to locals of
 * the test, which are read only after a destructor or move assignment that must have joined, so a
 * missing join shows up as an unset flag.
 */
#include "platform/worker_thread.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

using platform::WorkerThread;

// Holds a body until release() (2 s at most), so a test can see whether it was joined.
struct Gate {
    void wait() {
        // The limit lets a join return even when the gate is never opened.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!open && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    }
    void release() { open = true; }
    std::atomic<bool> open{false};
};

TEST(WorkerThread, NamesTheThreadWithAtMost15Characters) {
    char name[32] = {};
    {
        WorkerThread worker("ConnectComSearch", [&] { pthread_getname_np(pthread_self(), name, sizeof name); });
    }
    // The given name has 16 characters; Linux keeps 15 plus the terminating null, so the final h
    // is cut.
    EXPECT_STREQ(name, "ConnectComSearc");
}

TEST(WorkerThread, DestructionWaitsForTheBody) {
    Gate gate;
    std::atomic<bool> finished{false};
    {
        WorkerThread worker("gate", [&] {
            gate.wait();
            finished = true;
        });
        EXPECT_TRUE(worker.running());
        gate.release();
    }
    EXPECT_TRUE(finished);
}

TEST(WorkerThread, MoveAssignmentJoinsTheThreadItReplaces) {
    Gate gate;
    std::atomic<bool> firstFinished{false};
    WorkerThread worker("first", [&] {
        gate.wait();
        firstFinished = true;
    });
    gate.release();
    worker = WorkerThread("second", [] {});
    EXPECT_TRUE(firstFinished);
    // The empty body may have ended already: running() stays true until the thread is joined.
    EXPECT_TRUE(worker.running());
    worker.join();
    EXPECT_FALSE(worker.running());
    worker.join();  // nothing left to join
}

TEST(WorkerThread, EmptyOneIsNotRunning) {
    WorkerThread worker;
    EXPECT_FALSE(worker.running());
    WorkerThread moved(std::move(worker));
    EXPECT_FALSE(moved.running());
}

}  // namespace
