// NorviOscillograph: the display, control and recording station of the Zelk devices.

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/control/program_options.h"
#include "core/control/startup_timing.h"
#include "core/files/capture_documents.h"
#include "core/settings/settings_files.h"
#include "core/settings/user_dir.h"
#include "core/state/program_globals.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_app.h"
#include "gui/shell/qt_desktop_services.h"
#include "gui/shell/qt_event_loop.h"
#include "gui/shell/qt_file_dialog.h"
#include "gui/shell/qt_message_box.h"
#include "gui/shell/qt_recent_files.h"
#include "gui/shell/qt_screen_pictures.h"
#include "platform/event_loop.h"

// The package is versioned after the program (see the top CMakeLists.txt).
static_assert(norvi::kProgramVersion == NORVI_PACKAGE_VERSION, "the package's version is the program's");

namespace {

// Writes the main window's picture when it is about to close, whatever closes it.
class ScreenshotOnClose final : public QObject {
public:
    explicit ScreenshotOnClose(std::string file) : file_(std::move(file)) {}

    // The filter sees the close before the window handles it, so the window can still be grabbed,
    // and taken_ keeps a second close event from writing the file again. The result is false so
    // that the close goes on. The cast holds because main installs the filter on a widget.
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

// Compares whole arguments from argv[1] on, so a match counts wherever it stands, even as the
// value of another option.
bool asksFor(int argc, char** argv, const char* option, const char* shortOption = nullptr) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0 || (shortOption && std::strcmp(argv[i], shortOption) == 0)) return true;
    return false;
}

// --user-dir: the user's data folder, made when missing. False (reported) when it cannot be.
bool useUserDir() {
    const std::string dir = norvi::UserProgramDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // An empty string means success; on failure the program directory set before stays in force.
    if (const std::string error = norvi::MakeDirectories(dir); !error.empty()) {
        std::fprintf(stderr, "NorviOscillograph: cannot make the program directory %s\n", error.c_str());
        return false;
    }
    norvi::setProgramDir(dir);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before Qt needs a display, so that --help and --version work anywhere.
    if (asksFor(argc, argv, "--help", "-h")) {
        std::fputs(norvi::programOptionsHelp().c_str(), stdout);
        return 0;
    }
    if (asksFor(argc, argv, "--version")) {
        std::fputs(norvi::programVersionText().c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    // QApplication lowers argc through its reference, so argv + 1 to argv + argc holds only the
    // arguments Qt left. Parsing earlier would meet Qt's own options too.
    const norvi::ProgramOptions options =
        norvi::parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "NorviOscillograph: %s\n%s", options.error.c_str(), norvi::programOptionsHelp().c_str());
        return 2;
    }
    norvi::exportLinkEnvironment(options);  // read by the link libraries' Init
    if (!options.programDir.empty()) norvi::setProgramDir(options.programDir);
    // Comes after programDir, so the user's folder wins when both are set.
    if (options.userDir && !useUserDir()) return 1;
    if (options.timing) norvi::enableStartupTiming();

    norvi::setMessageBoxes(&norvi::qtMessageBoxes());
    norvi::setFileDialogs(&norvi::qtFileDialogs());
    norvi::setScreenPictures(&norvi::qtScreenPictures());
    norvi::setRecentFileStore(&norvi::qtRecentFileStore());
    norvi::setDesktopServices(&norvi::qtDesktopServices());
    // Declared outside the block of app so that it outlives it: the view still kills its timer
    // while the frame is being destroyed.
    norvi::QtEventLoop loop;
    platform::installEventLoop(&loop);
    int result = 0;
    {
        norvi::CNorviOscillographApp app;
        if (!app.InitInstance()) {
            // InitInstance has already deleted the frame on its failing paths, so app's destructor
            // finds nothing left to delete.
            platform::installEventLoop(nullptr);
            return 1;
        }
        // Only leaves a request; the view's timer tick opens the file once the event loop runs.
        if (!options.captureFile.empty()) norvi::RequestCaptureOpen(options.captureFile);
        ScreenshotOnClose screenshot(options.screenshot);
        if (!options.screenshot.empty()) app.mainFrame()->installEventFilter(&screenshot);
        // Closes the frame as its close box does, so the screenshot is still taken. 2 seconds give
        // 2000 ms; zero or less sets no timer.
        if (options.quitAfterSeconds > 0)
            QTimer::singleShot(int(options.quitAfterSeconds * 1000), app.mainFrame(), &QWidget::close);
        result = application.exec();
        // The filter object dies before app does, so it is detached first; Qt ignores the removal
        // when no filter was installed.
        app.mainFrame()->removeEventFilter(&screenshot);
        app.ExitInstance();
    }
    platform::installEventLoop(nullptr);
    return result;
}
