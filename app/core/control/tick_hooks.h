#pragma once
// Steps of the main tick and of the shutdown that belong to the extension window, the
// history bar, the capture documents and the language file. Each is called at its place
// in the sequence; until those exist, the steps that need them do nothing.

#include <string>

namespace norvi {

/// Hourly auto-save, called by the main tick while autoSave is non-zero.
void AutoSaveStep();
/// The continuous-capture recorder, last step of the main tick.
void CaptureStep();
/// Keeps the extension window at the main window's right edge (force 1: dock now).
void DockExtensionWindow(int force);
/// Shows the history bar while stored data is viewed and removes it while live.
void UpdateHistoryBar();
/// Writes Language.txt from the text tables at shutdown; 1 written, 0 failed.
int WriteLanguageFile();
/// Saves the record as a capture file; non-zero on success.
int SaveCapture(const std::string& path);

}  // namespace norvi
