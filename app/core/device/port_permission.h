#pragma once
// Serial devices this user may not open. The link library's searches meet them (the
// open refused for lack of permission); the program tells each device once per run, in
// the hint pane and on stderr, with what gives access: membership of the group that owns
// the device (on Debian `dialout`), then a new login, since a running session keeps the
// groups it started with.

#include <list>
#include <optional>
#include <set>
#include <string>

namespace norvi {

/// The advice for stderr: with group, how to join it (the command); without one, to ask
/// for read and write access.
std::string PortPermissionAdvice(const std::string& device, const std::optional<std::string>& group);
/// The same, short enough for the hint pane, in language (2 Chinese, GBK bytes; else English).
std::string PortPermissionHint(const std::string& device, const std::optional<std::string>& group, int language);

/// Once per view tick: a device refused since the last step and not told yet becomes the
/// hint, and the advice goes to stderr.
void PortPermissionStep();

/// A test resets it with g_portPermission = {}.
struct PortPermissionState {
    unsigned refusalsSeen = 0;   // the library's refusal count at the last step
    std::set<std::string> told;  // devices told this run
    std::list<std::string> hints;  // the hint texts, kept while the hint may point at one
};
extern PortPermissionState g_portPermission;

}  // namespace norvi
