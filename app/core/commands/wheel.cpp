#include "core/commands/wheel.h"

#include "core/commands/key_operations.h"
#include "core/display/trace_window.h"
#include "core/state/floating_windows.h"

namespace norvi {
namespace {

constexpr int kNotch = 120;
constexpr int kFastestSpeed = 20;

}  // namespace

int RaiseWheelSpeed() {
    if (g_wheel.wheelSpeed < kFastestSpeed) ++g_wheel.wheelSpeed;
    return g_wheel.wheelSpeed;
}

void WheelScroll(int delta) {
    if (delta != kNotch && delta != -kNotch) return;
    const int speed = RaiseWheelSpeed();
    const int amount = ZoomPercent() / 100 * speed * 2 * speed;
    ScrollStored(delta < 0, amount);
}

void DecayWheelSpeed() {
    if (g_wheel.wheelSpeed > 0) --g_wheel.wheelSpeed;
}

}  // namespace norvi
