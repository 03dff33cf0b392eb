/*
 * Passes messages synchronously to the main window, with sendInfo() formatting text that
 * BrushRecvInfo() stores and sends.
 */
#include "notify.h"

#include <cstdarg>
#include <cstdio>

#include "net_state.h"

namespace lanvoy {

void notifyMain(int32_t message, const void* data) {
    platform::send(mainWindow(), static_cast<uint32_t>(message), reinterpret_cast<platform::WParam>(data),
                   reinterpret_cast<platform::LParam>(&netState.msgDef));
}

void BrushRecvInfo(const char* text, int32_t type) {
    std::snprintf(netState.lastInfo, sizeof netState.lastInfo, "%s", text ? text : "");
    // Set before sending, because the receiver can read the type through lParam, which points at
    // msgDef.
    netState.msgDef.NotifyParam = type;
    notifyMain(netState.msgDef.InfoMsg, netState.lastInfo);
}

void sendInfo(int32_t type, const char* format, ...) {
    char text[sizeof netState.lastInfo];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 127 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    BrushRecvInfo(text, type);
}

}  // namespace lanvoy
