#include "core/commands/key_command.h"

#include <cstddef>

#include "core/commands/key_operations.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/tick_state.h"
#include "core/state/wrap_math.h"

namespace norvi {
namespace {

constexpr int32_t kDiagMode = 1;     // DiagFlags bit 0
constexpr int32_t kDiagOverlay = 2;  // DiagFlags bit 1

// The test modes by the device's name, tried in this order.
struct TestModel {
    const char* prefix;
    size_t compared;
    int mode;
    int count;  // rows of the mode's test table, less one
};
constexpr TestModel kTestModels[] = {
    {"Zelk-52A", 8, 1, 48},
    {"Zelk-43B", 8, 2, 30},
    {"Zelk-81", 7, 3, 86},
    {"Zelk-53", 7, 4, 48},
};

// P: the overlay page while diagnostic mode is on; H held shows it, else it goes.
void diagnosticPage() {
    int32_t& flags = g_drives.DiagFlags;
    if ((flags & kDiagMode) == 0) return;
    flags = g_keys.h ? flags ^ kDiagOverlay : flags & ~kDiagOverlay;
}

// Q: with H held, the test mode of the connected model; without H, test mode off.
void testModeKey() {
    DisplayState& d = g_display;
    if (!g_keys.h) {
        if (d.testMode != 0) d.testMode = d.testModel = 0;
        return;
    }
    for (const TestModel& m : kTestModels) {
        if (deviceName.compare(0, m.compared, m.prefix) != 0) continue;
        if (m.mode != d.testMode) d.testModel = 0;
        d.testMode = m.mode;
        d.testModelCount = m.count;
        return;
    }
}

// X and Z: the next or previous test model, over 0..testModelCount.
void stepTestModel(int direction) {
    DisplayState& d = g_display;
    if (d.testMode == 0) return;
    if (direction > 0)
        d.testModel = d.testModel + 1 > d.testModelCount ? 0 : d.testModel + 1;
    else
        d.testModel = d.testModel == 0 ? d.testModelCount : d.testModel - 1;
}

void scrollByKeys(bool forward) { ScrollStored(forward, mul32(g_tick.keyStep, g_tick.scrollStep)); }

}  // namespace

int LevelStep() {
    int32_t v = VoltsPerDivMv(CurrentSlot());
    if (v == 0) v = 1;
    const int32_t step = div32(div32(g_drives.VoltsSpec, v), 8);
    return step == 0 ? 1 : step;
}

void KeyCommand(int virtualKey) {
    const int levelStep = LevelStep();
    switch (virtualKey) {
    case vk::kPageUp: g_display.cursorFlags ^= 1; break;
    case vk::kPageDown: g_display.cursorFlags ^= 2; break;
    case vk::kEnd:
    case vk::kS: StepTimebase(-1); break;
    case vk::kHome:
    case vk::kA: StepTimebase(+1); break;
    case vk::kLeft: MoveTimeLine(-1); break;
    case vk::kUp: MoveVoltLine(-1); break;
    case vk::kRight: MoveTimeLine(+1); break;
    case vk::kDown: MoveVoltLine(+1); break;
    case vk::kP: diagnosticPage(); break;
    case vk::kQ: testModeKey(); break;
    case vk::kX: stepTestModel(+1); break;
    case vk::kZ: stepTestModel(-1); break;
    case vk::kF1: StepOffset(+1); break;
    case vk::kF2: StepOffset(-1); break;
    case vk::kF9: g_drives.DiagFlags ^= kDiagMode; break;
    case vk::kEqualsPlus: StepTriggerLevel(+1, levelStep); break;
    case vk::kCommaLess: scrollByKeys(true); break;
    case vk::kMinus: StepTriggerLevel(-1, levelStep); break;
    case vk::kPeriodGreater: scrollByKeys(false); break;
    default: break;
    }
}

}  // namespace norvi
