/*
 * Keeps a short list of file paths without duplicates and passes it to the store after an entry is
 * added or removed. g_recentFiles holds both the list and the borrowed store pointer, so the store
 * has to be installed before loading: without one, loading leaves the list empty.
 */
#include "core/files/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace norvi {

RecentFilesState g_recentFiles;

namespace {

std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Normalising as text makes /a/b/../c.osc and /a/c.osc one entry; if no absolute path can be
    // made, the path is kept as given.
    return error ? path : absolute.lexically_normal().string();
}

void store() {
    if (g_recentFiles.store) g_recentFiles.store->save(g_recentFiles.files);
}

void drop(const std::string& path) {
    auto& files = g_recentFiles.files;
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

}  // namespace

void setRecentFileStore(RecentFileStore* store) { g_recentFiles.store = store; }

void LoadRecentFiles() {
    g_recentFiles.files.clear();
    if (!g_recentFiles.store) return;
    auto& files = g_recentFiles.files;
    for (const std::string& file : g_recentFiles.store->load()) {
        if (file.empty() || files.size() == kRecentFiles) continue;
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
}

void AddRecentFile(const std::string& path) {
    // A string of its own, so path may refer to an entry that drop is about to move.
    const std::string file = absolutePath(path);
    drop(file);
    auto& files = g_recentFiles.files;
    files.insert(files.begin(), file);
    if (files.size() > kRecentFiles) files.resize(kRecentFiles);
    store();
}

void RemoveRecentFile(const std::string& path) {
    drop(path);
    store();
}

const std::vector<std::string>& RecentFiles() { return g_recentFiles.files; }

std::string RecentFileCaption(size_t index) {
    if (index >= g_recentFiles.files.size()) return {};
    std::string caption = "&" + std::to_string(index + 1) + " ";
    for (char c : g_recentFiles.files[index]) {
        if (c == '&') caption += '&';  // a path's own '&' is not a mnemonic
        caption += c;
    }
    return caption;
}

}  // namespace norvi
