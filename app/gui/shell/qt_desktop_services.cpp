#include "gui/shell/qt_desktop_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QUrl>

namespace norvi {
namespace {

class QtDesktopServices final : public DesktopServices {
public:
    bool openUrl(const std::string& url) override {
        const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        if (!address.isValid() || (scheme != "http" && scheme != "https")) return false;
        return QDesktopServices::openUrl(address);
    }
    bool startProgram(const std::string& path) override {
        return QProcess::startDetached(QString::fromStdString(path), QStringList());
    }
    std::string askSaveFileName(const std::string& defaultName, const std::string& extension) override {
        const QString ext = QString::fromStdString(extension);
        const QString filter = ext + " Files(*." + ext + ")";
        const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                            QString::fromStdString(defaultName), filter, nullptr,
                                                            QFileDialog::DontConfirmOverwrite);
        return chosen.toStdString();
    }
};

}  // namespace

DesktopServices& qtDesktopServices() {
    static QtDesktopServices services;
    return services;
}

}  // namespace norvi
