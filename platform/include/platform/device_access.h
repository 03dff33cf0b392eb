#pragma once
// Who may open a device node: a serial device usually belongs to a group (on Debian
// `dialout`) whose members may read and write it.

#include <optional>
#include <string>

namespace platform {

/// The name of the group whose members may read and write path: its owning group, when
/// that group has read and write permission and is not the superuser's. nullopt when
/// no such group exists (or path cannot be examined).
std::optional<std::string> deviceAccessGroup(const std::string& path);

}  // namespace platform
