#pragma once
// Both app suites start every test from the program's state at load: the Qt-free globals
// of the program put back as they are before start-up.

#include "display/display_state.h"
#include "display/display_tables.h"
#include "display/readout_state.h"
#include "display/spectrum_periods.h"
#include "lang/text_tables.h"
#include "shell/model_settings.h"
#include "shell/model_setup.h"
#include "shell/program_globals.h"
#include "shell/recorded_frames.h"
#include "shell/settings_files.h"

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
    norvi::g_recordedFrames = {};
}

}  // namespace app_testing
