#include "core/commands/wheel.h"

#include <algorithm>
#include <cstdlib>

#include "core/commands/key_operations.h"
#include "core/display/trace_window.h"
#include "core/state/pointer_state.h"
#include "core/state/wrap_math.h"

namespace norvi {
namespace {

constexpr int kNotch = 120;
// A wheel turns a few notches between two events; a delta of more than this many is
// made up, and the notches beyond it are dropped.
constexpr int kMostNotchesPerEvent = 64;

void scrollNotch(bool earlier) {
    const int speed = RaiseWheelSpeed();
    ScrollStored(!earlier, StoredScrollAmount(speed, speed));
}

}  // namespace

int32_t StoredScrollAmount(int32_t speed, int32_t distance) {
    const int32_t unit = ZoomPercent() / 100;
    return mul32(mul32(mul32(unit, std::max(speed, 1)), 2), std::max(distance, 1));
}

int RaiseWheelSpeed() {
    if (g_pointer.wheelSpeed < kMostWheelSpeed) ++g_pointer.wheelSpeed;
    return g_pointer.wheelSpeed;
}

void MouseWheel(int delta) {
    PointerState& p = g_pointer;
    if (delta == 0) return;
    // A turn the other way starts its own notch.
    if ((delta > 0) != (p.wheelDelta > 0)) p.wheelDelta = 0;
    const int64_t turn = int64_t(p.wheelDelta) + delta;
    const int64_t notches = std::min<int64_t>(std::llabs(turn) / kNotch, kMostNotchesPerEvent);
    p.wheelDelta = int(turn % kNotch);
    for (int64_t k = 0; k < notches; ++k) scrollNotch(turn > 0);
}

void LowerWheelSpeed() {
    if (g_pointer.wheelSpeed > 0) --g_pointer.wheelSpeed;
}

}  // namespace norvi
