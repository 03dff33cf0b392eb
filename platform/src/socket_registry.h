#pragma once
// Internal link between message targets and the asynchronous socket registrations.

namespace platform {

class MessageTarget;

/// Cancels every socket registration that notifies `target` (its sockets stay open).
void dropSocketRegistrations(MessageTarget* target);

}  // namespace platform
