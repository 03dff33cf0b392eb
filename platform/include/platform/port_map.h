#pragma once
// COM port numbers to device paths. With NORVI_PORT_MAP set (for example
// "3=/dev/pts/7,5=/dev/ttyUSB0") only its entries exist, so tests never reach a real
// device. Otherwise the machine's serial devices are numbered so that the search, which
// runs from 256 down to 1, meets USB and ACM adapters before the built-in UARTs.

#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char kPortMapVariable[] = "NORVI_PORT_MAP";

class PortMap {
public:
    struct Parsed;

    /// Parses "N=PATH,N=PATH"; N is 1 to 256, PATH an absolute path, each N at most once.
    static Parsed parse(std::string_view text);
    /// NORVI_PORT_MAP when set (a bad map is reported on stderr, once while it stays the
    /// same, and maps nothing), else discover("/dev").
    static PortMap fromEnvironment();
    /// Numbers the serial devices found in devDir: real UARTs first (from 1), then USB and
    /// ACM adapters after them, so that a descending search tries the adapters first. A
    /// ttyS device counts as a real UART only when ttyClassDir/<name>/device/driver exists.
    static PortMap discover(const std::string& devDir, const std::string& ttyClassDir = "/sys/class/tty");
    /// True for the device names discover() numbers: ttyS, ttyUSB or ttyACM and a number.
    static bool isSerialDeviceName(const std::string& name);

    /// The device path of COM port `number`, if it is mapped.
    std::optional<std::string> path(int number) const;
    /// Every mapped number with its path.
    const std::map<int, std::string>& entries() const { return entries_; }

private:
    std::map<int, std::string> entries_;
};

/// The serial devices of a directory as PortMap::discover numbers them, numbered again
/// whenever the directory has changed (creating or removing a device node changes its
/// modification time), so that an adapter plugged in later gets a number. Thread-safe.
class LivePortMap {
public:
    explicit LivePortMap(std::string devDir, std::string ttyClassDir = "/sys/class/tty");
    /// The map as the directory holds its devices now.
    PortMap current();

private:
    std::mutex mutex_;
    std::string devDir_, ttyClassDir_;
    bool discovered_ = false;
    timespec changed_{};
    PortMap map_;
};

struct PortMap::Parsed {
    PortMap map;         // the entries, when error is empty
    std::string error;   // the first bad entry and why; empty when the text is valid
    bool ok() const { return error.empty(); }
};

}  // namespace platform
