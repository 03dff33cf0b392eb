#pragma once
// Asynchronous socket notification (the stand-in for WSAAsyncSelect): a non-blocking BSD
// socket registered with (target, message, events) makes the event loop post `message`
// with wParam = the socket and lParam = the event code in the low word and an error code
// (errno) in the high word.
//
// Read is re-armed once the posted read message has been handled (the handler is
// expected to receive); close is reported once, when a stream peer has shut down or the
// connection failed; connect is reported once when a pending connect completes, with the
// connect's error in the high word if it failed (and then nothing else follows). Datagram
// sockets only report read. Register and start connect() on the loop's thread before it
// polls again, as with Winsock: a socket found unconnected without an error reports a
// failed connect (ENOTCONN). Close alone, without read, is seen only as a reset or a
// hang-up of both directions.

#include <cstdint>

#include "platform/message_target.h"

namespace platform {

inline constexpr long kFdRead = 1;
inline constexpr long kFdConnect = 16;
inline constexpr long kFdClose = 32;

constexpr LParam makeSelectReply(long event, int error) {
    return static_cast<LParam>((event & 0xFFFF) | (static_cast<long>(error & 0xFFFF) << 16));
}
constexpr long selectEvent(LParam lParam) { return static_cast<long>(lParam & 0xFFFF); }
constexpr int selectError(LParam lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }

/// Registers (events != 0) or cancels (events == 0) notification for the socket, which is
/// made non-blocking. Returns 0, or -1 without an event loop.
int asyncSelect(int socket, MessageTarget* target, uint32_t message, long events);

/// Cancels any registration of the socket and closes it.
void closeSocket(int socket);

}  // namespace platform
