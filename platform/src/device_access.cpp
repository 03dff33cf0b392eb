/*
 * Finds the group whose members can read and write a device, from the owning group and mode bits
 * of its path.
 */
#include "platform/device_access.h"

#include <grp.h>
#include <sys/stat.h>

#include <vector>

namespace platform {

std::optional<std::string> deviceAccessGroup(const std::string& path) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0 || s.st_gid == 0) return std::nullopt;
    // Both bits are needed: mode 0640 gives nullopt, 0660 goes on to the name lookup.
    if ((s.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return std::nullopt;
    std::vector<char> buffer(16384);
    group entry {};
    group* found = nullptr;
    if (::getgrgid_r(s.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    return std::string(found->gr_name);
}

}  // namespace platform
