#include "core/control/startup_timing.h"

#include <chrono>
#include <cstdio>

#include "core/state/program_globals.h"

namespace norvi {
namespace {

// Taken during static initialisation, as close to the program's start as C++ gets.
const auto programStart = std::chrono::steady_clock::now();

struct Timing {
    bool enabled = false;
    bool framePresented = false;
    bool deviceSetUp = false;
} timing;

long msSinceStart() {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - programStart)
                    .count());
}

}  // namespace

void enableStartupTiming() { timing.enabled = true; }

void noteFramePresented() {
    if (!timing.enabled || timing.framePresented) return;
    timing.framePresented = true;
    std::fprintf(stderr, "timing: first frame presented %ld ms after start\n", msSinceStart());
}

void noteDeviceSetUp() {
    if (!timing.enabled || timing.deviceSetUp) return;
    timing.deviceSetUp = true;
    std::fprintf(stderr, "timing: device set up %ld ms after start (%s, ready %d)\n", msSinceStart(),
                 deviceName.c_str(), deviceReady);
}

}  // namespace norvi
