#pragma once
// Serial devices that appear while a program runs (an adapter plugged in after start-up),
// seen through inotify on the directories that hold them: a device node created, moved in
// or given new permissions (udev sets the group and mode just after the node appears).
// With NORVI_PORT_MAP set only its paths count, so tests stay away from real devices;
// otherwise every node whose name the port map numbers (ttyS, ttyUSB, ttyACM). The watch
// never waits: its owner asks for what appeared since it last asked.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

class SerialDeviceWatch {
public:
    /// The paths of NORVI_PORT_MAP when the variable is set (none when it is empty or
    /// bad), else the serial devices of devDir.
    static std::unique_ptr<SerialDeviceWatch> forPortMap(const std::string& devDir = "/dev");
    /// Exactly these absolute paths, each watched in its directory; a path whose
    /// directory does not exist is not watched.
    static std::unique_ptr<SerialDeviceWatch> forPaths(const std::vector<std::string>& paths);
    /// Every serial device name in devDir.
    static std::unique_ptr<SerialDeviceWatch> forDevices(const std::string& devDir);

    ~SerialDeviceWatch();
    SerialDeviceWatch(const SerialDeviceWatch&) = delete;
    SerialDeviceWatch& operator=(const SerialDeviceWatch&) = delete;

    /// The paths that appeared or changed since the last call, each once, in the order
    /// first seen. When the kernel dropped events, every watched path (for a device
    /// directory: the directory itself) is reported.
    std::vector<std::string> takeAppeared();
    /// True while at least one directory is watched.
    bool watching() const { return !directories_.empty(); }

private:
    SerialDeviceWatch();
    void watchDirectory(const std::string& directory);

    int fd_ = -1;
    bool byName_ = false;                                  // forDevices: any serial device name
    std::map<int, std::string> directories_;               // watch descriptor -> directory
    std::map<std::string, std::set<std::string>> wanted_;  // forPaths: directory -> names
};

}  // namespace platform
