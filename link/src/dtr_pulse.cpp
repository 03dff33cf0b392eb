// The DTR pulse that tells the device its settings changed: the line goes high on the
// first tick after a start and low 2 s after the last start or extension.

#include "common/t_ss_drives.h"
#include "link_state.h"
#include "platform/clock.h"
#include "request_scheduler.h"

namespace zelk {

namespace {

enum class PulseState : uint8_t { Idle, Starting, Raised };

struct DtrPulseState {
    PulseState state = PulseState::Idle;
};

DtrPulseState g_dtr;

constexpr uint32_t kPulseMs = 2000;

}  // namespace

void startDtrPulse() {
    if (g_link.record == nullptr) return;
    g_link.record->PulseTick = platform::tickCount();
    if (g_dtr.state == PulseState::Idle) g_dtr.state = PulseState::Starting;
}

bool dtrPulseRunning() { return g_dtr.state != PulseState::Idle; }

void cancelDtrPulse() { g_dtr.state = PulseState::Idle; }

void dtrPulseStep(platform::SerialPort* port, uint32_t now) {
    if (g_dtr.state == PulseState::Idle || port == nullptr || g_link.record == nullptr) return;
    if (!port->status()) return;
    // A line that cannot be driven (a pseudo-terminal) is tolerated: the pulse runs anyway.
    // A pulse started after `now` was taken has run for no time yet, not for 49 days.
    const int32_t elapsed = int32_t(now - g_link.record->PulseTick);
    if (elapsed >= int32_t(kPulseMs)) {
        port->setDtr(false);
        g_dtr.state = PulseState::Idle;
    } else if (g_dtr.state == PulseState::Starting) {
        port->setDtr(true);
        g_dtr.state = PulseState::Raised;
    }
}

void resetDtrPulse() { g_dtr = DtrPulseState{}; }

}  // namespace zelk
