// NorviOscillograph: the display, control and recording station of the Zelk devices.

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/control/program_options.h"
#include "core/control/startup_timing.h"
#include "core/files/capture_documents.h"
#include "core/settings/settings_files.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_app.h"
#include "gui/shell/qt_desktop_services.h"
#include "gui/shell/qt_event_loop.h"
#include "gui/shell/qt_file_dialog.h"
#include "gui/shell/qt_message_box.h"
#include "gui/shell/qt_recent_files.h"
#include "gui/shell/qt_screen_pictures.h"
#include "platform/event_loop.h"

namespace {

// Writes the main window's picture when it is about to close, whatever closes it.
class ScreenshotOnClose final : public QObject {
public:
    explicit ScreenshotOnClose(std::string file) : file_(std::move(file)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && !taken_) {
            taken_ = true;
            auto* window = static_cast<QWidget*>(watched);
            if (!window->grab().save(QString::fromStdString(file_), "PNG"))
                std::fprintf(stderr, "NorviOscillograph: cannot write the screenshot %s\n", file_.c_str());
        }
        return false;
    }

private:
    std::string file_;
    bool taken_ = false;
};

bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Before Qt needs a display, so that --help works anywhere.
    if (asksForHelp(argc, argv)) {
        std::fputs(norvi::programOptionsHelp().c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    const norvi::ProgramOptions options =
        norvi::parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "NorviOscillograph: %s\n%s", options.error.c_str(), norvi::programOptionsHelp().c_str());
        return 2;
    }
    norvi::exportLinkEnvironment(options);  // read by the link libraries' Init
    if (!options.programDir.empty()) norvi::setProgramDir(options.programDir);
    if (options.timing) norvi::enableStartupTiming();

    norvi::setMessageBoxes(&norvi::qtMessageBoxes());
    norvi::setFileDialogs(&norvi::qtFileDialogs());
    norvi::setScreenPictures(&norvi::qtScreenPictures());
    norvi::setRecentFileStore(&norvi::qtRecentFileStore());
    norvi::setDesktopServices(&norvi::qtDesktopServices());
    norvi::QtEventLoop loop;
    platform::installEventLoop(&loop);
    int result = 0;
    {
        norvi::CNorviOscillographApp app;
        if (!app.InitInstance()) {
            platform::installEventLoop(nullptr);
            return 1;
        }
        if (!options.captureFile.empty()) norvi::RequestCaptureOpen(options.captureFile);
        ScreenshotOnClose screenshot(options.screenshot);
        if (!options.screenshot.empty()) app.mainFrame()->installEventFilter(&screenshot);
        if (options.quitAfterSeconds > 0)
            QTimer::singleShot(int(options.quitAfterSeconds * 1000), app.mainFrame(), &QWidget::close);
        result = application.exec();
        app.mainFrame()->removeEventFilter(&screenshot);
        app.ExitInstance();
    }
    platform::installEventLoop(nullptr);
    return result;
}
