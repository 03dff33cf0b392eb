#include "core/state/desktop_services.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace norvi {
namespace {

DesktopServices* installed = nullptr;

}  // namespace

std::string WithExtension(const std::string& path, const std::string& extension) {
    const std::string dotted = "." + extension;
    const size_t n = dotted.size();
    const auto sameLetters = [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); };
    const bool ends = path.size() >= n && std::equal(dotted.begin(), dotted.end(), path.end() - std::ptrdiff_t(n), sameLetters);
    return (ends ? path.substr(0, path.size() - n) : path) + dotted;
}

void setDesktopServices(DesktopServices* services) { installed = services; }

DesktopServices* desktopServices() { return installed; }

}  // namespace norvi
