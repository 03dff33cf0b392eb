#pragma once
// A device plugged in after the link search. Once the search window has ended with no
// device and no link, a serial device that appears (the platform's watch of the devices
// the port map can name) starts the link library's late search (ConnectNewComPortC), as
// soon as it has settled: udev gives a new node its group and mode just after creating
// it. A device that search finds sets start-up stage 1, and the identification and model
// set-up then run as for a device found at start-up.

#include <cstdint>

namespace norvi {

/// Quiet time after the last appearance before the search starts.
inline constexpr uint32_t kDeviceSettleMs = 1000;

/// Where new serial devices are seen. The default is the platform's watch, made at its
/// first use; a test installs its own.
class NewSerialDevices {
public:
    virtual ~NewSerialDevices() = default;
    /// True when a serial device appeared or changed since the last call; never waits.
    virtual bool appeared() = 0;
};
/// Installs the source of new devices; nullptr puts back the platform's watch.
void setNewSerialDevices(NewSerialDevices* source);

/// Once per view tick, before StartupTick: notes new devices and, after the search window
/// and while no device or link is there, starts the late search once they have settled.
void LateDeviceStep();

/// A test resets it with g_lateDevice = {}.
struct LateDeviceState {
    bool pending = false;       // a device appeared that no search has looked for yet
    uint32_t lastAppeared = 0;  // tick count of the last appearance
};
extern LateDeviceState g_lateDevice;

}  // namespace norvi
