/*
 * Writes the visible window to a CSV file: the window ends give a span, CsvTable turns it into
 * text in memory, and the finished text goes to the file in one call.
 */
#include "core/files/screen_csv_export.h"

#include <memory>

#include "core/display/trace_window.h"
#include "core/files/csv_table.h"
#include "core/files/file_dialog.h"
#include "core/files/file_messages.h"
#include "core/settings/settings_files.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr char kCsvExtension[] = "csv";

}  // namespace

int WriteScreenCsv(const std::string& path) {
    // The window ends are taken first: the whole table comes from this one screen.
    SampleSpan span;
    span.count = uint32_t(ScreenWindowSamples());
    // An end of 5000 and 2000 samples give 3000 to 4999; near 0 the unsigned subtraction wraps.
    for (int c = 0; c < kMaxChannels; ++c) span.first[c] = g_drives.WindowEnd[c] - span.count;
    // On the heap because the table holds 256 text cells for each possible channel.
    const auto table = std::make_unique<CsvTable>(false);
    std::string text;
    table->appendHeader(text);
    table->appendRows(text, span);
    return ReplaceFileWith(path, text.data(), text.size());
}

void ExportCsvCommand(uint32_t) {
    const std::string path = AskFileName(kDefaultFileName, kCsvExtension, 0);
    if (path.empty()) return;
    if (!WriteScreenCsv(path)) ShowFileError(path);
}

}  // namespace norvi
