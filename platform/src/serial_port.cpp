#include "platform/serial_port.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/port_map.h"
#include "platform/termios_port.h"

namespace platform {
namespace {

constexpr char kDevDir[] = "/dev";

// When /dev last changed: a device node created or removed changes the directory's time.
timespec devChanged() {
    struct stat s {};
    if (::stat(kDevDir, &s) != 0) return {};
    return s.st_mtim;
}

bool same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The process's port map. NORVI_PORT_MAP is read once, at the first open (the environment
// is read then, not at load), and stays as it was. Without it the serial devices of /dev
// are numbered again whenever /dev has changed, so that an adapter plugged in after
// start-up gets a number the next search tries.
class PortMapCache {
public:
    PortMap current() {
        std::lock_guard lock(mutex_);
        if (!loaded_) {
            loaded_ = true;
            fixed_ = std::getenv(kPortMapVariable) != nullptr;
            changed_ = devChanged();
            map_ = PortMap::fromEnvironment();
        } else if (!fixed_) {
            const timespec now = devChanged();
            if (!same(now, changed_)) {
                changed_ = now;
                map_ = PortMap::discover(kDevDir);
            }
        }
        return map_;
    }

private:
    std::mutex mutex_;  // the search thread and the GUI thread both open ports
    bool loaded_ = false;
    bool fixed_ = false;
    timespec changed_{};
    PortMap map_;
};

// Termios ports on the paths of the process's port map.
class TermiosPortProvider final : public SerialPortProvider {
public:
    std::unique_ptr<SerialPort> open(int number) override { return openWithReason(number).port; }

    PortOpenResult openWithReason(int number) override {
        PortOpenResult result;
        auto path = maps_.current().path(number);
        if (!path) return result;
        result.device = *path;
        result.port = openTermiosPort(*path, &result.error);
        return result;
    }

private:
    PortMapCache maps_;
};

struct ProviderState {
    std::atomic<SerialPortProvider*> installed{nullptr};
} providers;

SerialPortProvider& termiosProvider() {
    static SerialPortProvider* const provider = new TermiosPortProvider;  // usable until exit
    return *provider;
}

SerialPortProvider* providerFor(int number) {
    if (number < 1 || number > 256) return nullptr;
    SerialPortProvider* provider = providers.installed.load(std::memory_order_acquire);
    return provider ? provider : &termiosProvider();
}

}  // namespace

void installSerialPortProvider(SerialPortProvider* provider) {
    providers.installed.store(provider, std::memory_order_release);
}

std::unique_ptr<SerialPort> openComPort(int number) {
    SerialPortProvider* provider = providerFor(number);
    return provider ? provider->open(number) : nullptr;
}

PortOpenResult openComPortWithReason(int number) {
    SerialPortProvider* provider = providerFor(number);
    return provider ? provider->openWithReason(number) : PortOpenResult{};
}

}  // namespace platform
