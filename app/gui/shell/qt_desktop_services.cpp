/*
 * Opens web addresses in the user's browser and starts separate programs, reporting through the
 * result whether the hand-over succeeded.
 */
#include "gui/shell/qt_desktop_services.h"

#include <QDesktopServices>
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
        // The path is the whole program name, so spaces in it do not split it into arguments.
        return QProcess::startDetached(QString::fromStdString(path), QStringList());
    }
};

}  // namespace

DesktopServices& qtDesktopServices() {
    static QtDesktopServices services;
    return services;
}

}  // namespace norvi
