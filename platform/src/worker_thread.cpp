#include "platform/worker_thread.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Linux keeps 15 characters of a thread's name (16 with the NUL).
constexpr size_t kThreadNameMax = 15;

}  // namespace

WorkerThread::WorkerThread(std::string name, std::function<void()> body) {
    name.resize(std::min(name.size(), kThreadNameMax));
    // The thread names itself, so that the name is set before the body runs.
    thread_ = std::thread([name = std::move(name), body = std::move(body)] {
        pthread_setname_np(pthread_self(), name.c_str());
        body();
    });
}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) {
    if (this != &other) {
        join();
        thread_ = std::move(other.thread_);
    }
    return *this;
}

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::join() {
    if (!thread_.joinable()) return;
    // A body that drops its own WorkerThread cannot wait for itself; it lets the thread run out.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

}  // namespace platform
