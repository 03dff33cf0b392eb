/*
 * Asks the user where to save an export and returns the chosen path as text, blocking in a modal
 * dialog until the user answers.
 */
#include "gui/shell/qt_csv_file_dialog.h"

#include <QApplication>
#include <QFileDialog>

namespace norvi {
namespace {

class QtCsvFileDialog final : public CsvFileDialog {
public:
    std::string askSavePath(const std::string& defaultName, const std::string& extension) override {
        const QString ext = QString::fromStdString(extension);
        // Qt reads the pattern between the parentheses: "csv" gives "csv Files(*.csv)", and a
        // default name "trace" is offered as "trace.csv".
        const QString filter = ext + " Files(*." + ext + ")";
        // The export replaces a file whole, as every file of the program is replaced.
        const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                            QString::fromStdString(defaultName) + "." + ext, filter,
                                                            nullptr, QFileDialog::DontConfirmOverwrite);
        // A cancelled dialog yields a null QString, which becomes an empty path.
        return chosen.toStdString();
    }
};

}  // namespace

CsvFileDialog& qtCsvFileDialog() {
    static QtCsvFileDialog dialog;
    return dialog;
}

}  // namespace norvi
