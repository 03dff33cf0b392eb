#include "platform/serial_port.h"

#include <atomic>

#include "platform/port_map.h"
#include "platform/termios_port.h"

namespace platform {
namespace {

// Termios ports on the paths of the process's port map, which is resolved once, at the
// first open (the environment is read then, not at load).
class TermiosPortProvider final : public SerialPortProvider {
public:
    std::unique_ptr<SerialPort> open(int number) override {
        static const PortMap map = PortMap::fromEnvironment();
        auto path = map.path(number);
        return path ? openTermiosPort(*path) : nullptr;
    }
};

struct ProviderState {
    std::atomic<SerialPortProvider*> installed{nullptr};
} providers;

SerialPortProvider& termiosProvider() {
    static SerialPortProvider* const provider = new TermiosPortProvider;  // usable until exit
    return *provider;
}

}  // namespace

void installSerialPortProvider(SerialPortProvider* provider) {
    providers.installed.store(provider, std::memory_order_release);
}

std::unique_ptr<SerialPort> openComPort(int number) {
    if (number < 1 || number > 256) return nullptr;
    SerialPortProvider* provider = providers.installed.load(std::memory_order_acquire);
    return (provider ? *provider : termiosProvider()).open(number);
}

}  // namespace platform
