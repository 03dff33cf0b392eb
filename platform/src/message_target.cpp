/*
 * Delivers messages to a target, at once through send() or later through the event loop with
 * post().
 */
#include "platform/message_target.h"

#include "platform/event_loop.h"
#include "socket_registry.h"

namespace platform {

MessageTarget::~MessageTarget() {
    // Drops the queued calls, which hold this pointer raw and would otherwise run on a destroyed
    // target.
    if (EventLoop* loop = eventLoop()) loop->forget(this);
    dropSocketRegistrations(this);
}

LResult send(MessageTarget* target, uint32_t message, WParam wParam, LParam lParam) {
    return target ? target->windowProc(message, wParam, lParam) : 0;
}

bool post(MessageTarget* target, uint32_t message, WParam wParam, LParam lParam) {
    EventLoop* loop = eventLoop();
    if (!target || !loop) return false;
    loop->postCall(target, [target, message, wParam, lParam] { send(target, message, wParam, lParam); });
    return true;
}

}  // namespace platform
