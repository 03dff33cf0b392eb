/*
 * Numbers serial devices from 1 to 256 and finds the path behind a number. The map comes from a
 * text such as "1=/dev/ttyS0, 2=/dev/ttyUSB0" in an environment variable or, when that variable is
 * unset, from a scan of the device directory. Parsing is all or nothing: the first bad entry ends
 * it with an error text and an empty map. LivePortMap keeps the last scan, repeats it when the
 * directory's modification time changes, and hands out copies under a mutex.
 */
#include "platform/port_map.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

constexpr int kHighestPort = 256;
// Built-in UARTs first, then USB adapters, then ACM adapters; each family by its number.
constexpr std::string_view kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};

std::string_view trim(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string entryError(std::string_view entry, std::string_view reason) {
    return "bad port map entry '" + std::string(entry) + "': " + std::string(reason);
}

// A decimal port number 1 to 256, digits only; 0 when the text is anything else.
int portNumber(std::string_view text) {
    // The digit test comes first because from_chars alone would accept "-5". "007" gives 7; "0"
    // gives 0 and is thereby refused like any other bad text.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    int number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size() || number > kHighestPort) return 0;
    return number;
}

// The device number of name when it is prefix followed by digits only.
std::optional<unsigned long> deviceIndex(const std::string& name, std::string_view prefix) {
    // One to six digits must follow the prefix, which keeps stoul below within range. With the
    // prefix "ttyS", "ttyS12" gives 12, while "ttyS" and "ttyS1234567" give nothing.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 6 || !name.starts_with(prefix))
        return std::nullopt;
    std::string_view digits = std::string_view(name).substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoul(std::string(digits));
}

}  // namespace

PortMap::Parsed PortMap::parse(std::string_view text) {
    Parsed result;
    // Blank text is a valid map without ports; without this test it would fail below as an empty
    // entry.
    if (trim(text).empty()) return result;
    std::map<int, std::string> entries;
    size_t start = 0;
    // With "<=" a trailing comma is noticed: in the 9 characters of "1=/dev/a," start becomes 9
    // after the first entry, and one more round finds an empty entry. When no comma is left, start
    // becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view entry = trim(text.substr(start, comma - start));
        start = comma + 1;

        // Only the first '=' separates, so a path may itself contain one.
        size_t equals = entry.find('=');
        if (entry.empty()) {
            result.error = entryError(entry, "empty entry");
        } else if (equals == std::string_view::npos) {
            result.error = entryError(entry, "missing '='");
        } else if (int number = portNumber(trim(entry.substr(0, equals))); number == 0) {
            result.error = entryError(entry, "port number must be 1 to 256");
        } else if (std::string_view path = trim(entry.substr(equals + 1)); !path.starts_with('/')) {
            result.error = entryError(entry, "path must be absolute");
        } else if (!entries.emplace(number, std::string(path)).second) {
            result.error = entryError(entry, "port " + std::to_string(number) + " is mapped twice");
        }
        if (!result.ok()) return result;
    }
    result.map.entries_ = std::move(entries);
    return result;
}

PortMap PortMap::fromEnvironment() {
    const char* text = std::getenv(kPortMapVariable);
    // Only an unset variable leads to discovery. One that is set but blank parses as an empty map,
    // so no port exists.
    if (!text) return discover("/dev");
    Parsed parsed = parse(text);
    if (parsed.ok()) return parsed.map;
    // Reported once, not at every look-up of the same bad map.
    static std::mutex mutex;
    static std::string lastReported;
    std::lock_guard lock(mutex);
    if (lastReported != text) {
        lastReported = text;
        std::fprintf(stderr, "%s: %s; no serial port is mapped\n", kPortMapVariable, parsed.error.c_str());
    }
    return {};
}

PortMap PortMap::discover(const std::string& devDir, const std::string& ttyClassDir) {
    namespace fs = std::filesystem;
    std::vector<std::pair<unsigned long, std::string>> found[std::size(kFamilies)];

    std::error_code ec;
    for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        for (size_t family = 0; family < std::size(kFamilies); ++family) {
            auto index = deviceIndex(name, kFamilies[family]);
            if (!index) continue;
            // Every possible UART has a ttyS node; only those a driver claimed are real.
            std::error_code missing;
            // A failed check counts as "no driver" and skips the node too.
            if (family == 0 && !fs::exists(fs::path(ttyClassDir) / name / "device" / "driver", missing)) break;
            found[family].emplace_back(*index, it->path().string());
            break;
        }
    }

    PortMap map;
    int number = 1;
    for (auto& family : found) {
        // Pairs sort by device number, so ttyUSB2 precedes ttyUSB10. Port numbers then run on
        // without gaps: ttyS0, ttyUSB0, ttyUSB2 and ttyACM0 become 1 to 4, and removing ttyUSB0
        // moves the last two down by one.
        std::sort(family.begin(), family.end());
        for (auto& [index, path] : family) {
            if (number > kHighestPort) return map;
            map.entries_[number++] = std::move(path);
        }
    }
    return map;
}

// Judges the name alone: a ttyS node that no driver has claimed passes here, although discover()
// leaves it out.
bool PortMap::isSerialDeviceName(const std::string& name) {
    return std::any_of(std::begin(kFamilies), std::end(kFamilies),
                       [&](std::string_view family) { return deviceIndex(name, family).has_value(); });
}

std::optional<std::string> PortMap::path(int number) const {
    auto it = entries_.find(number);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

LivePortMap::LivePortMap(std::string devDir, std::string ttyClassDir)
    : devDir_(std::move(devDir)), ttyClassDir_(std::move(ttyClassDir)) {}

PortMap LivePortMap::current() {
    struct stat s {};
    // Taken before the scan, so that a change made during the scan shows as a different time at
    // the next call. If stat fails the time is zero, and discovered_ still forces the first scan.
    const timespec changed = ::stat(devDir_.c_str(), &s) == 0 ? s.st_mtim : timespec{};
    std::lock_guard lock(mutex_);
    if (!discovered_ || changed.tv_sec != changed_.tv_sec || changed.tv_nsec != changed_.tv_nsec) {
        discovered_ = true;
        changed_ = changed;
        map_ = PortMap::discover(devDir_, ttyClassDir_);
    }
    return map_;
}

}  // namespace platform
