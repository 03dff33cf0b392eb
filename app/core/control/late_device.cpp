#include "core/control/late_device.h"

#include <memory>

#include "common/relaxed.h"
#include "core/state/link_calls.h"
#include "core/state/program_globals.h"
#include "core/state/tick_state.h"
#include "platform/clock.h"
#include "platform/serial_device_watch.h"

namespace norvi {
namespace {

// The start-up stage from which the program has finished its part of start-up.
constexpr uint8_t kStartupSetUp = 2;

// The serial devices the port map can name: with NORVI_PORT_MAP set only its paths.
class WatchedDevices final : public NewSerialDevices {
public:
    bool appeared() override {
        if (!watch_) watch_ = platform::SerialDeviceWatch::forPortMap();
        return !watch_->takeAppeared().empty();
    }

private:
    std::unique_ptr<platform::SerialDeviceWatch> watch_;
};

WatchedDevices watchedDevices;
NewSerialDevices* installed = &watchedDevices;

}  // namespace

LateDeviceState g_lateDevice;

void setNewSerialDevices(NewSerialDevices* source) { installed = source ? source : &watchedDevices; }

void LateDeviceStep() {
    const uint32_t now = platform::tickCount();
    if (installed->appeared()) {
        g_lateDevice.pending = true;
        g_lateDevice.lastAppeared = now;
    }
    if (!g_lateDevice.pending) return;
    if (deviceReady || loadRelaxed(g_drives.LinkKind) != 0) {
        g_lateDevice.pending = false;  // a device is there: nothing to look for
        return;
    }
    // Before stage 2 a search still runs (the start-up one or a late one) or its end is
    // being set up; the device is looked for once it is over.
    if (loadRelaxed(g_drives.StartupStage) < kStartupSetUp || now - g_lateDevice.lastAppeared < kDeviceSettleMs)
        return;
    g_lateDevice.pending = false;
    // The device it finds is identified as one found at start-up would have been.
    if (linkCalls().ConnectNewComPortC() == 1) g_tick.firstConnection = 1;
}

}  // namespace norvi
