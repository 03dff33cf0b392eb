#pragma once
// The CSV export's file dialog in the running program: a modal save dialog over the
// active window.

#include "core/files/csv_file_dialog.h"

namespace norvi {

/// The dialog main() installs.
CsvFileDialog& qtCsvFileDialog();

}  // namespace norvi
