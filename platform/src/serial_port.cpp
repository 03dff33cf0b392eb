#include "platform/serial_port.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/port_map.h"
#include "platform/termios_port.h"

namespace platform {
namespace {

// Termios ports on the paths of the process's port map. NORVI_PORT_MAP is read once, at
// the first open (the environment is read then, not at load), and stays as it was;
// without it the serial devices of /dev are numbered as they are at each open.
class TermiosPortProvider final : public SerialPortProvider {
public:
    std::unique_ptr<SerialPort> open(int number) override { return openWithReason(number).port; }

    PortOpenResult openWithReason(int number) override {
        PortOpenResult result;
        auto path = mapNow().path(number);
        if (!path) return result;
        result.device = *path;
        result.port = openTermiosPort(*path, &result.error);
        return result;
    }

private:
    PortMap mapNow() {
        std::call_once(read_, [this] {
            if (std::getenv(kPortMapVariable) != nullptr) fixed_ = PortMap::fromEnvironment();
        });
        return fixed_ ? *fixed_ : devices_.current();
    }

    std::once_flag read_;
    std::optional<PortMap> fixed_;
    LivePortMap devices_{"/dev"};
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
