#pragma once
// Events of the three sockets, as the event loop delivers them through the main window.

#include <cstddef>
#include <cstdint>

#include "platform/message_target.h"

namespace lanvoy {

/// Largest batch one read takes; the buffer has one byte more for a terminator.
inline constexpr size_t kReceiveBufferSize = 60000;

/// Handles a socket message; 1 when it was one of the three socket messages, else 0.
int32_t onSocketMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);

}  // namespace lanvoy
