#pragma once
// Notifications to the main window: sent synchronously, lParam = the library's
// message-definition copy, wParam = data valid only during the call.

#include <cstdint>

namespace lanvoy {

/// Info types: a change of connection state, or plain information.
inline constexpr int32_t kInfoPlain = 0;
inline constexpr int32_t kInfoConnection = 1;

/// Sends `message` to the main window with wParam = data.
void notifyMain(int32_t message, const void* data);

/// Keeps the text as the last info text, writes the type into NotifyParam, sends InfoMsg.
void BrushRecvInfo(const char* text, int32_t type);

/// BrushRecvInfo with a formatted text.
[[gnu::format(printf, 2, 3)]] void sendInfo(int32_t type, const char* format, ...);

}  // namespace lanvoy
