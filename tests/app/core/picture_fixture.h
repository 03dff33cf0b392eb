#pragma once
// The core fixture with the picture's own state put back too: the trace results, the
// read-out and marker state, the panel's change memory, the spectrum periods and the
// recorded frames. Rings a test writes are cleared with clearRing.

#include <cstring>

#include "app/core/core_fixture.h"
#include "core/display/panel_values.h"
#include "core/display/trace_points.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/recorded_frames.h"
#include "core/state/spectrum_periods.h"

namespace core_testing {

/// A custom title or unit slot of ModelSettings set to text (NUL-padded, cut to 15 bytes).
inline void setText(char (&field)[16], const char* text) {
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field - 1);
}

class PictureTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        resetPicture();
    }
    void TearDown() override {
        resetPicture();
        CoreTest::TearDown();
    }
    /// Zeroes the ring of channel slot c.
    static void clearRing(int c) { std::memset(norvi::g_drives.Ring[c], 0, sizeof norvi::g_drives.Ring[c]); }
    /// Writes code into count ring positions from position on (wrapping the ring).
    static void fillRing(int c, uint32_t position, uint32_t count, uint8_t code) {
        for (uint32_t k = 0; k < count; ++k) norvi::g_drives.Ring[c][(position + k) & kRingMask] = code;
    }

private:
    static void resetPicture() {
        norvi::g_trace = {};
        norvi::g_readout = {};
        norvi::g_markerDrag = {};
        norvi::g_panelShown = {};
        norvi::g_spectrumPeriods = {};
        norvi::g_recordedFrames.captureTarget = 0;
        std::memset(norvi::g_recordedFrames.framePositions, 0, sizeof norvi::g_recordedFrames.framePositions);
    }
};

}  // namespace core_testing
