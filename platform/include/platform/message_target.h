#pragma once
// Message targets stand in for window handles: an object with a window procedure.
// send() calls the procedure at once (SendMessage); post() queues the call on the
// installed event loop (PostMessage). wParam and lParam are pointer-sized, since the
// messages of the libraries carry addresses in them.

#include <cstdint>

namespace platform {

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

/// Message number of a timer that was set without a callback; wParam is the timer id.
inline constexpr uint32_t kTimerMessage = 0x0113;

class MessageTarget {
public:
    MessageTarget() = default;
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;
    /// Drops the target's timers, queued posts and socket registrations.
    virtual ~MessageTarget();

    /// The window procedure: handles one message.
    virtual LResult windowProc(uint32_t message, WParam wParam, LParam lParam) = 0;
};

/// Calls the target's window procedure synchronously; 0 for a null target.
LResult send(MessageTarget* target, uint32_t message, WParam wParam, LParam lParam);

/// Queues the message on the event loop; false without a target or a loop. Thread-safe.
bool post(MessageTarget* target, uint32_t message, WParam wParam, LParam lParam);

}  // namespace platform
