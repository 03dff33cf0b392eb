#pragma once
// Capture documents: the acquisition saved to and opened from capture files, and the
// hourly auto-save the main tick runs.

#include <string>

namespace norvi {

/// Saves the record as a capture file; non-zero on success.
int SaveCapture(const std::string& path);
/// Hourly auto-save, called by the main tick while autoSave is non-zero.
void AutoSaveStep();

}  // namespace norvi
