#pragma once
// The file dialog of the running program: a modal QFileDialog over the active window,
// with the filters, the default name and the default extension the core asks for.

#include "core/files/file_dialog.h"

class QFileDialog;

namespace norvi {

/// Sets up dialog for request: Open (an existing file) or Save As, its filters with the
/// requested one selected, the default name, the selected filter's extension as the
/// default suffix, and no question before a file is replaced.
void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& request);
/// The dialogs main() installs.
FileDialogs& qtFileDialogs();

}  // namespace norvi
