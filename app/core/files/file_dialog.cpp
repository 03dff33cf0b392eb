/*
 * Asks the user for a file name and makes the answer end in a known extension. The question goes
 * to the installed FileDialogs object, and without one it counts as cancelled. A filter index
 * travels from g_fileDialog into the request, through the dialog and back, so a repeated question
 * opens on the filter last used. That memory is keyed by the first extension alone, so two lists
 * that begin alike share it.
 */
#include "core/files/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace norvi {

FileDialogState g_fileDialog;

namespace {

FileDialogs* installed = nullptr;

bool endsWithIgnoringCase(const std::string& text, const std::string& ending) {
    if (ending.size() > text.size()) return false;
    // The size check above keeps this start iterator inside text; the casts are needed because
    // tolower is undefined for negative char values.
    return std::equal(ending.begin(), ending.end(), text.end() - std::ptrdiff_t(ending.size()),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

bool isFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

void setFileDialogs(FileDialogs* dialogs) { installed = dialogs; }

std::string FilterText(const std::string& extension) { return extension + " Files(*." + extension + ")"; }

std::string WithExtension(const std::string& path, const std::string& extension) {
    const std::string ending = "." + extension;
    std::string result = path;
    if (endsWithIgnoringCase(result, ending)) result.resize(result.size() - ending.size());
    return result + ending;
}

FileChoice AskFileName(const std::string& defaultName, const std::vector<std::string>& extensions, int open) {
    if (installed == nullptr || extensions.empty()) return {};
    FileDialogRequest request;
    request.defaultName = defaultName;
    request.extensions = extensions;
    for (const std::string& extension : extensions) request.filters.push_back(FilterText(extension));
    request.open = open != 0;
    // Indexing creates a missing entry as 0, so a first question selects the first filter; a
    // cancelled one leaves the number unchanged.
    size_t& remembered = g_fileDialog.chosenFilter[extensions.front()];
    request.filter = std::min(remembered, extensions.size() - 1);

    std::string path;
    size_t filter = request.filter;
    if (!installed->askFileName(request, path, filter) || path.empty()) return {};
    // The dialog's index is limited before it is remembered and used to index extensions.
    filter = std::min(filter, extensions.size() - 1);
    remembered = filter;
    // A file system that tells case apart would turn a chosen DATA.OSC into a DATA.osc
    // that does not exist: an existing file with the extension in any case opens as chosen.
    const std::string& extension = extensions[filter];
    if (request.open && endsWithIgnoringCase(path, "." + extension) && isFile(path)) return {path, filter};
    return {WithExtension(path, extension), filter};
}

std::string AskFileName(const std::string& defaultName, const std::string& extension, int open) {
    return AskFileName(defaultName, std::vector<std::string>{extension}, open).path;
}

}  // namespace norvi
