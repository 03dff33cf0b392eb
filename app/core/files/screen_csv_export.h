#pragma once
// File > "Export CSV...": the window of the current screen written as a CSV table of
// time and values (csv_table.h), next to the raw-code text export of the screen data.

#include <cstdint>
#include <string>

namespace norvi {

/// Command id of "Export CSV...".
inline constexpr uint32_t kExportCsvCommand = 32900;

/// Writes the samples of the current screen to path: for every shown channel the samples
/// the screen spans at the viewing time base, ending at the channel's window end, oldest
/// first. The file is replaced whole. 1 written, 0 failed (the old file is kept).
int WriteScreenCsv(const std::string& path);

/// The command: asks for the file name (cancel: nothing happens) and writes the screen's
/// CSV there; on failure the message box "Error:<path>!".
void ExportCsvCommand(uint32_t id);

}  // namespace norvi
