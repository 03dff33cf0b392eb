/*
 * Holds the process-wide event loop pointer and passes timer requests to that loop; with none
 * installed, setting or killing a timer does nothing.
 */
#include "platform/event_loop.h"

#include <atomic>
#include <utility>

namespace platform {
namespace {

struct LoopState {
    std::atomic<EventLoop*> installed{nullptr};
} loops;

}  // namespace

// The release store pairs with the acquire load in eventLoop().
void installEventLoop(EventLoop* loop) { loops.installed.store(loop, std::memory_order_release); }

EventLoop* eventLoop() { return loops.installed.load(std::memory_order_acquire); }

void setTimer(MessageTarget* target, uint32_t id, uint32_t periodMs, TimerCallback callback) {
    if (EventLoop* loop = eventLoop()) loop->setTimer(target, id, periodMs, std::move(callback));
}

void killTimer(MessageTarget* target, uint32_t id) {
    if (EventLoop* loop = eventLoop()) loop->killTimer(target, id);
}

}  // namespace platform
