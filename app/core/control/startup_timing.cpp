#include "core/control/startup_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/display/trace_points.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

// Taken during static initialisation, as close to the program's start as C++ gets.
const auto programStart = std::chrono::steady_clock::now();
// A trace whose points span at least this many pixels shows a signal, not a flat line.
constexpr int32_t kSignalSpanPx = 10;

struct Timing {
    bool enabled = false;
    bool framePresented = false;
    bool deviceSetUp = false;
    bool traceShown = false;
    long deviceSetUpMs = 0;
} timing;

long msSinceStart() {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - programStart)
                    .count());
}

bool frameShowsASignal() {
    for (int c = 0; c < 8; ++c) {
        const int n = std::clamp(g_trace.tracePointCount[c], 0, kTracePointRoom);
        if (n == 0) continue;
        const auto [low, high] = std::minmax_element(g_trace.tracePoints[c], g_trace.tracePoints[c] + n);
        if (*high - *low >= kSignalSpanPx) return true;
    }
    return false;
}

// The first frame after the device set-up whose trace moves: the time a user waits
// from "connected" to a signal on screen.
void noteTraceShown() {
    if (timing.traceShown || !timing.deviceSetUp || !frameShowsASignal()) return;
    timing.traceShown = true;
    const long now = msSinceStart();
    std::fprintf(stderr, "timing: first trace shown %ld ms after start, %ld ms after the device set-up\n", now,
                 now - timing.deviceSetUpMs);
}

}  // namespace

void enableStartupTiming() { timing.enabled = true; }

void noteFramePresented() {
    if (!timing.enabled) return;
    noteTraceShown();
    if (timing.framePresented) return;
    timing.framePresented = true;
    std::fprintf(stderr, "timing: first frame presented %ld ms after start\n", msSinceStart());
}

void noteDeviceSetUp() {
    if (!timing.enabled || timing.deviceSetUp) return;
    timing.deviceSetUp = true;
    timing.deviceSetUpMs = msSinceStart();
    std::fprintf(stderr, "timing: device set up %ld ms after start (%s, ready %d)\n", msSinceStart(),
                 deviceName.c_str(), deviceReady);
}

}  // namespace norvi
