#pragma once
// A named worker thread that is joined when it is destroyed.

#include <functional>
#include <string>
#include <thread>

namespace platform {

class WorkerThread {
public:
    WorkerThread() = default;
    /// Starts body on a new thread named `name` (cut to the 15 characters Linux keeps).
    WorkerThread(std::string name, std::function<void()> body);
    WorkerThread(WorkerThread&&) = default;
    /// Joins the thread held so far, then takes the other's.
    WorkerThread& operator=(WorkerThread&&);
    /// Joins the thread.
    ~WorkerThread();

    /// True while a thread is held that has not been joined.
    bool running() const { return thread_.joinable(); }
    /// Waits for the thread to end; nothing without a thread.
    void join();

private:
    std::thread thread_;
};

}  // namespace platform
