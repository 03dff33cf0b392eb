/*
 * Keeps a pointer to one installed dialog, without owning it, and turns its answer into a path
 * with the CSV extension.
 */
#include "core/files/csv_file_dialog.h"

#include <strings.h>

namespace norvi {
namespace {

constexpr char kDefaultName[] = "Norvi";
constexpr char kCsvExtension[] = "csv";

CsvFileDialog* installed = nullptr;

}  // namespace

void setCsvFileDialog(CsvFileDialog* dialog) { installed = dialog; }

std::string WithExtension(const std::string& path, const std::string& extension) {
    const std::string ending = "." + extension;
    std::string stem = path;
    // The length test must come first, or the pointer would start before a short path.
    if (stem.size() >= ending.size() &&
        ::strcasecmp(stem.c_str() + stem.size() - ending.size(), ending.c_str()) == 0)
        stem.resize(stem.size() - ending.size());
    return stem + ending;
}

std::string AskCsvFileName() {
    if (installed == nullptr) return {};
    const std::string chosen = installed->askSavePath(kDefaultName, kCsvExtension);
    // A cancelled answer stays empty; with the extension added it would pass for a file named
    // ".csv".
    return chosen.empty() ? chosen : WithExtension(chosen, kCsvExtension);
}

}  // namespace norvi
