#pragma once
// Both app suites start every test from the program's state at load: the Qt-free globals
// of the program put back as they are before start-up.

#include "core/control/late_device.h"
#include "core/control/window_state.h"
#include "core/device/model_setup.h"
#include "core/files/capture_documents.h"
#include "core/files/file_dialog.h"
#include "core/files/recent_files.h"
#include "core/files/screen_picture.h"
#include "core/lang/language_file.h"
#include "core/device/port_permission.h"
#include "core/lang/text_tables.h"
#include "core/display/spectrum.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/desktop_services.h"
#include "core/state/display_tables.h"
#include "core/state/floating_windows.h"
#include "core/state/local_time.h"
#include "core/state/model_settings.h"
#include "core/state/program_exit.h"
#include "core/state/pointer_state.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/shell_windows.h"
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
    norvi::g_documents = {};
    norvi::g_fileDialog = {};
    norvi::g_recentFiles = {};
    norvi::g_languageFile = {};
    norvi::g_extension = {};
    norvi::g_historyBar = {};
    // The doors: no dialog, window, service or fixed time of an earlier test stays installed.
    norvi::setFileDialogs(nullptr);
    norvi::setScreenPictures(nullptr);
    norvi::setLocalClock(nullptr);
    norvi::setDesktopServices(nullptr);
    norvi::setShellWindows(nullptr);
    norvi::setProgramExit(nullptr);
    norvi::g_lateDevice = {};
    norvi::g_portPermission = {};
}

}  // namespace app_testing
