#pragma once
// The recent-file list of the File menu: the last four captures opened or saved by the
// operator, newest first. The Qt side keeps it in the program's settings (installed as a
// RecentFileStore); the File menu shows it as the items 57616 to 57619.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace norvi {

inline constexpr size_t kRecentFiles = 4;
/// Command id of the first recent-file item; item i opens entry i of the list.
inline constexpr uint32_t kFirstRecentFileItem = 57616;

class RecentFileStore {
public:
    virtual ~RecentFileStore() = default;
    /// The list as stored, newest first.
    virtual std::vector<std::string> load() = 0;
    /// Stores the list.
    virtual void save(const std::vector<std::string>& files) = 0;
};

/// Installs the store; nullptr: the list lives for the run only.
void setRecentFileStore(RecentFileStore* store);
/// Takes the list from the store (empty entries dropped, at most four kept).
void LoadRecentFiles();
/// Puts path (made absolute) at the top; an entry already listed moves up; the fifth
/// falls off. The store gets the new list.
void AddRecentFile(const std::string& path);
/// Takes path off the list (an entry that no longer opens).
void RemoveRecentFile(const std::string& path);
/// The list, newest first.
const std::vector<std::string>& RecentFiles();
/// Caption of recent-file item index (UTF-8, as the path): "&1 " and the path for the
/// first, a '&' of the path doubled; "" without one.
std::string RecentFileCaption(size_t index);

/// The list and its store; a test resets it with g_recentFiles = {}.
struct RecentFilesState {
    std::vector<std::string> files;
    RecentFileStore* store = nullptr;
};
extern RecentFilesState g_recentFiles;

}  // namespace norvi
