#include "device_session.h"

#include <arpa/inet.h>


#include "common/relaxed.h"
#include "core/control/link_window.h"
#include "core/control/main_tick.h"
#include "core/device/model_setup.h"
#include "core/display/layout.h"
#include "core/settings/settings_files.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "platform/port_map.h"
#include "platform/termios_port.h"

namespace capture {

using norvi::g_drives;

// The main frame's stand-in: every message goes to the link library first.
class DeviceSession::Window final : public platform::MessageTarget {
public:
    explicit Window(bool acceptBridges) : acceptBridges_(acceptBridges) {}
    platform::LResult windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) override {
        norvi::OfferLinkMessage(message, wParam, lParam, acceptBridges_);
        return 0;
    }

private:
    bool acceptBridges_;
};

// --port N: COM port N through the port map, no other port.
class DeviceSession::OnePort final : public platform::SerialPortProvider {
public:
    explicit OnePort(int number) : number_(number) {}
    std::unique_ptr<platform::SerialPort> open(int number) override {
        if (number != number_) return nullptr;
        const std::optional<std::string> path = platform::PortMap::fromEnvironment().path(number);
        return path ? platform::openTermiosPort(*path) : nullptr;
    }

private:
    int number_;
};

DeviceSession::DeviceSession(const CaptureOptions& options)
    : options_(options), window_(std::make_unique<Window>(options.port == 0)) {
    if (options_.port != 0) {
        port_ = std::make_unique<OnePort>(options_.port);
        platform::installSerialPortProvider(port_.get());
    }
}

DeviceSession::~DeviceSession() {
    end();
    if (port_) platform::installSerialPortProvider(nullptr);
}

bool DeviceSession::find(platform::PollLoop& loop) {
    norvi::LoadSettings();  // fixes the program directory and reads the remembered ports
    norvi::FillMessageDefinition(norvi::g_msgDef);
    norvi::mainFrameHandle = window_.get();
    norvi::g_link.Init(&norvi::mainFrameHandle, &norvi::g_msgDef, &g_drives);
    started_ = true;
    norvi::modelName = "Norvi";

    const auto searchMs = uint32_t(options_.searchSeconds * 1000);
    loop.runUntil([] { return loadRelaxed(g_drives.StartupStage) != 0; }, searchMs);
    // A shorter wait than the library's own window ends the search the way the program's
    // start-up stage does: every probe still running stops.
    if (loadRelaxed(g_drives.StartupStage) == 0) storeRelaxed(g_drives.StartupStage, 1);

    // The program's first tick: cleared rings, the device identified, its model set up.
    norvi::ClearAllData();
    norvi::ResetCursors();
    norvi::deviceReady = norvi::IdentifyDevice();
    storeRelaxed(g_drives.StartupStage, 3);
    if (!norvi::deviceReady) return false;
    for (int c = 0; c < kMaxChannels; ++c) norvi::g_settings.probeFactor[c] = 1;
    return true;
}

std::string DeviceSession::where() const {
    std::string text = norvi::deviceName;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (loadRelaxed(g_drives.LinkKind) == 2) {
        char address[INET_ADDRSTRLEN] = {};
        const in_addr ip{g_drives.LinkInfo.PeerIp};
        ::inet_ntop(AF_INET, &ip, address, sizeof address);
        return text + " through the bridge at " + address;
    }
    const int port = loadRelaxed(g_drives.ComPort) == 0 ? 256 : loadRelaxed(g_drives.ComPort);
    return text + " on COM" + std::to_string(port) + " at " + std::to_string(loadRelaxed(g_drives.BaudRate)) + " bit/s";
}

void DeviceSession::end() {
    if (!started_) return;
    started_ = false;
    norvi::g_link.Exit();
    norvi::mainFrameHandle = nullptr;
}

}  // namespace capture
