/*
 * Works out the per-user data folder and creates it. UserProgramDir only builds the path, from its
 * arguments or the password database; MakeDirectories touches the disk, going down from the root
 * one component at a time.
 */
#include "core/settings/user_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace norvi {
namespace {

constexpr char kFolderName[] = "NorviOscillograph";

std::string passwordHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found null means that the user has no entry. pw_dir points into buffer,
    // so it is copied into the returned string.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

}  // namespace

std::string UserProgramDir(const char* xdgDataHome, const char* home) {
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/" + kFolderName;
    const std::string homeDir = home != nullptr && home[0] != '\0' ? std::string(home) : passwordHome();
    return homeDir + "/.local/share/" + kFolderName;
}

std::string MakeDirectories(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path made;
    for (const fs::path& part : fs::path(dir)) {
        made /= part;
        if (fs::is_directory(made, error)) continue;
        if (!fs::create_directory(made, error) && error) return made.string() + ": " + error.message();
        // The umask can narrow the mode at creation, so it is set explicitly; folders that already
        // existed were skipped above and keep theirs.
        fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error) return made.string() + ": " + error.message();
    }
    if (!fs::is_directory(dir, error)) return dir + ": not a directory";
    return {};
}

}  // namespace norvi
