#pragma once
// Both app suites start every test from the program's state at load: the Qt-free globals
// of the program put back as they are before start-up.

#include "core/control/window_state.h"
#include "core/device/model_setup.h"
#include "core/lang/text_tables.h"
#include "core/display/spectrum.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/pointer_state.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/recorded_frames.h"
#include "core/state/spectrum_periods.h"
#include "core/state/tick_state.h"

namespace app_testing {

/// The display, settings, model, texts, names and picture state as at load.
inline void resetCoreGlobals() {
    norvi::g_display = {};
    norvi::g_settings = {};
    norvi::g_settings.language = 1;
    norvi::g_model = {};
    norvi::g_tuning = {};
    norvi::factorTable = {};
    norvi::voltsTable = {};
    norvi::g_settingsFiles = {};
    norvi::programDir.clear();
    norvi::modelName = "Norvi";
    norvi::deviceName.clear();
    norvi::deviceReady = 0;
    norvi::g_textState = {};
    norvi::g_spectrumPeriods = {};
    norvi::g_readout = {};
    norvi::g_markerDrag = {};
    norvi::g_pointer = {};
    norvi::g_spectrum = {};
    norvi::g_recordedFrames = {};
    norvi::g_tick = {};
    norvi::g_keys = {};
    norvi::g_windowState = {};
}

}  // namespace app_testing
