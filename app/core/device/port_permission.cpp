/*
 * Turns the link library's running count of refused opens into one notice per device path.
 * PortPermissionStep polls the refusal record, drops whatever it has already counted or told, asks
 * the platform for the device's group and words the result twice, in full for stderr and short for
 * the hint pane. g_portPermission carries the count, the told paths and the hint texts from one
 * step to the next.
 */
#include "core/device/port_permission.h"

#include <cstdio>
#include <cstring>

#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/link_calls.h"
#include "core/state/model_settings.h"
#include "platform/device_access.h"

namespace norvi {

PortPermissionState g_portPermission;

std::string PortPermissionAdvice(const std::string& device, const std::optional<std::string>& group) {
    if (group)
        return "No permission to open " + device + ": add your user to the group " + *group +
               " (sudo usermod -aG " + *group + " $USER), then log out and in again.";
    return "No permission to open " + device + ": ask the administrator for read and write access to it.";
}

std::string PortPermissionHint(const std::string& device, const std::optional<std::string>& group, int language) {
    if (language == kChinese) {
        if (group) return utf8ToText("没有权限打开 " + device + "：请加入 " + *group + " 组，然后重新登录。");
        return utf8ToText("没有权限打开 " + device + "：请向管理员申请读写权限。");
    }
    if (group) return "No permission for " + device + ": join the group " + *group + ", then log in again.";
    return "No permission for " + device + ": ask the administrator for access.";
}

void PortPermissionStep() {
    COM_PORT_REFUSAL_STRUCT refusal{};
    if (linkCalls().GetComPortRefusalC(&refusal) != 1 || refusal.Refusals == g_portPermission.refusalsSeen) return;
    g_portPermission.refusalsSeen = refusal.Refusals;
    // strnlen bounds the read, so a path that fills DevicePath without a closing zero byte stays
    // within the array.
    const std::string device(refusal.DevicePath, strnlen(refusal.DevicePath, sizeof refusal.DevicePath));
    if (!g_portPermission.told.insert(device).second) return;
    const std::optional<std::string> group = platform::deviceAccessGroup(device);
    std::fprintf(stderr, "NorviOscillograph: COM%d: %s (%s)\n", refusal.ComPort,
                 PortPermissionAdvice(device, group).c_str(), std::strerror(refusal.Error));
    g_portPermission.hints.push_back(PortPermissionHint(device, group, g_settings.language));
    // The hint points into the stored string; a std::list leaves its elements in place when more
    // are added, so earlier pointers stay valid.
    g_display.hintText = g_portPermission.hints.back().c_str();
}

}  // namespace norvi
