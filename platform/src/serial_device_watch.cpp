/*
 * Reports device paths that have appeared, from inotify events on the directories that hold them.
 * A name counts if it is listed in wanted_ for its directory or, with byName_ set, if it looks
 * like a serial device name. The caller polls takeAppeared(), which drains the queue without
 * waiting and lists a path once per call. Without an inotify descriptor the object exists but
 * reports nothing.
 */
#include "platform/serial_device_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/port_map.h"

namespace platform {
namespace {

// A change of attributes counts as well, since a node may become accessible only when its owner or
// mode is set after creation.
constexpr uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;

std::string joinPath(const std::string& directory, const std::string& name) {
    return (directory == "/" ? "" : directory) + "/" + name;
}

void addOnce(std::vector<std::string>& list, std::string path) {
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(std::move(path));
}

}  // namespace

SerialDeviceWatch::SerialDeviceWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

SerialDeviceWatch::~SerialDeviceWatch() {
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<SerialDeviceWatch> SerialDeviceWatch::forPortMap(const std::string& devDir) {
    // The variable is tested, not the map: a blank or bad map must watch nothing instead of
    // falling back to all serial devices.
    if (std::getenv(kPortMapVariable) == nullptr) return forDevices(devDir);
    std::vector<std::string> paths;
    const PortMap map = PortMap::fromEnvironment();
    for (const auto& entry : map.entries()) paths.push_back(entry.second);
    return forPaths(paths);
}

std::unique_ptr<SerialDeviceWatch> SerialDeviceWatch::forPaths(const std::vector<std::string>& paths) {
    std::unique_ptr<SerialDeviceWatch> watch(new SerialDeviceWatch);
    for (const std::string& path : paths) {
        // "/dev/ttyS0" splits into "/dev" and "ttyS0". A path without a slash, or ending in one,
        // names no entry to wait for and is skipped.
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos || slash + 1 == path.size()) continue;
        const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
        watch->wanted_[directory].insert(path.substr(slash + 1));
    }
    // Names are grouped first, so that a directory gets one watch however many of its entries are
    // wanted.
    for (const auto& entry : watch->wanted_) watch->watchDirectory(entry.first);
    return watch;
}

std::unique_ptr<SerialDeviceWatch> SerialDeviceWatch::forDevices(const std::string& devDir) {
    std::unique_ptr<SerialDeviceWatch> watch(new SerialDeviceWatch);
    watch->byName_ = true;
    watch->watchDirectory(devDir);
    return watch;
}

void SerialDeviceWatch::watchDirectory(const std::string& directory) {
    if (fd_ < 0) return;
    const int wd = ::inotify_add_watch(fd_, directory.c_str(), kEvents | IN_ONLYDIR);
    // A directory that cannot be watched, such as a missing one, is left out without an error.
    if (wd >= 0) directories_[wd] = directory;
}

std::vector<std::string> SerialDeviceWatch::takeAppeared() {
    std::vector<std::string> appeared;
    if (fd_ < 0) return appeared;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EAGAIN: nothing more waiting
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            at += ssize_t(sizeof(inotify_event) + event.len);
            if (at > n) break;
            // Must come before the directory look-up, as this event belongs to no watch. Events
            // were lost, so every wanted path is reported, present or not; in by-name mode the
            // directory itself stands for its devices.
            if (event.mask & IN_Q_OVERFLOW) {
                for (const auto& [directory, names] : wanted_)
                    for (const std::string& wantedName : names) addOnce(appeared, joinPath(directory, wantedName));
                if (byName_)
                    for (const auto& entry : directories_) addOnce(appeared, entry.second);
                continue;
            }
            const auto directory = directories_.find(event.wd);
            // An event without a name concerns the watched directory itself.
            if (directory == directories_.end() || event.len == 0) continue;
            // The name is padded with NULs up to event.len, hence the bounded length.
            const std::string entry(name, strnlen(name, event.len));
            const auto names = wanted_.find(directory->second);
            const bool counts = byName_ ? PortMap::isSerialDeviceName(entry)
                                        : names != wanted_.end() && names->second.count(entry) != 0;
            if (counts) addOnce(appeared, joinPath(directory->second, entry));
        }
    }
    return appeared;
}

}  // namespace platform
