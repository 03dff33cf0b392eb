/*
 * Shows a modal open or save dialog and hands back the chosen path with the index of the chosen
 * filter. configureFileDialog() does the set-up on a dialog it is given, and askFileName() runs
 * that dialog and reads its answer.
 */
#include "gui/shell/qt_file_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include "core/settings/settings_files.h"

namespace norvi {
namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

class QtFileDialogs final : public FileDialogs {
public:
    bool askFileName(const FileDialogRequest& request, std::string& path, size_t& filter) override {
        QFileDialog dialog(QApplication::activeWindow());
        configureFileDialog(dialog, request);
        // On cancel, path and filter keep the caller's values.
        if (dialog.exec() != QDialog::Accepted) return false;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return false;
        path = QFile::encodeName(files.front()).toStdString();
        // Filters are matched by their text; if the selected one is not in the list, the index
        // asked for is returned.
        const qsizetype chosen = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
        filter = chosen < 0 ? request.filter : size_t(chosen);
        return true;
    }
};

}  // namespace

void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const std::string& filter : request.filters) filters << fromUtf8(filter);
    dialog.setNameFilters(filters);
    if (request.filter < request.filters.size()) dialog.selectNameFilter(filters[qsizetype(request.filter)]);
    // Copied because the lambda below stays connected to the dialog after this function returns,
    // when request may be gone.
    const std::vector<std::string> extensions = request.extensions;
    auto suffixOf = [extensions, filters](const QString& filter) {
        const qsizetype i = filters.indexOf(filter);
        // Extensions pair with filters by position. With three filters and two extensions, the
        // third has i = 2 and gets an empty suffix, so nothing is appended to the typed name.
        return i >= 0 && size_t(i) < extensions.size() ? fromUtf8(extensions[size_t(i)]) : QString();
    };
    // Set directly for the initial filter, since filterSelected reports only the user's later
    // choices.
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    // It opens where the program keeps its captures: the program directory, which
    // --program-dir or --user-dir may have moved away from the current directory.
    if (!programDir.empty()) dialog.setDirectory(fromUtf8(programDir));
    dialog.selectFile(fromUtf8(request.defaultName));
}

FileDialogs& qtFileDialogs() {
    static QtFileDialogs dialogs;
    return dialogs;
}

}  // namespace norvi
