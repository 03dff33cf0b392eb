#pragma once
// The file name the CSV export asks the operator for. The Qt side installs a save dialog;
// a test installs a double that answers at once, so that no dialog waits in a test.

#include <string>

namespace norvi {

class CsvFileDialog {
public:
    virtual ~CsvFileDialog() = default;
    /// Asks for a file to save to, proposing defaultName with the extension (without its
    /// dot); the path chosen, or "" when the dialog was cancelled.
    virtual std::string askSavePath(const std::string& defaultName, const std::string& extension) = 0;
};

/// Installs the dialog; nullptr: none, so that every question counts as cancelled.
void setCsvFileDialog(CsvFileDialog* dialog);

/// path ending in "." + extension: that ending in any case becomes the extension as
/// given, any other path gets it appended ("x.CSV" and "x" give "x.csv", "x.txt" gives
/// "x.txt.csv").
std::string WithExtension(const std::string& path, const std::string& extension);

/// The path of the CSV file to write, asked through the installed dialog and ending in
/// ".csv"; "" when cancelled.
std::string AskCsvFileName();

}  // namespace norvi
