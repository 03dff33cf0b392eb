#include "app/gui/gui_fixture.h"

#include <QApplication>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/program_state.h"
#include "common/relaxed.h"
#include "core/control/caption_text.h"
#include "core/control/main_tick.h"
#include "core/control/window_state.h"
#include "core/device/model_setup.h"
#include "core/display/frame_renderer.h"
#include "core/display/layout.h"
#include "core/display/panel_readouts.h"
#include "core/lang/text_tables.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/desktop_services.h"
#include "core/state/link_calls.h"
#include "core/state/message_box.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/recorded_frames.h"
#include "core/state/shell_windows.h"
#include "core/state/spectrum_periods.h"
#include "gui/picture/render_frame.h"
#include "gui/picture/surfaces.h"
#include "gui/shell/main_frame.h"
#include "support/recording_window.h"

namespace gui_testing {

namespace fs = std::filesystem;

namespace {

// One off-screen application for the whole run, on a 1280 x 1024 screen (room for the
// window's fit); settings files go to Qt's test location.
class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // A platform chosen in the environment is kept, and the screen file is then not written.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            screenConfig_ = std::make_unique<TempDir>();
            writeFile(screenConfig_->file("screen.json"),
                      bytesOf(R"({"screens":[{"name":"test","x":0,"y":0,"width":1280,"height":1024,)"
                              R"("logicalDpi":96}]})"));
            // Set before the QApplication is constructed, since that is when Qt chooses its
            // platform.
            qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenConfig_->file("screen.json")).c_str());
        }
        QStandardPaths::setTestModeEnabled(true);
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static and not locals of this method.
        static int argc = 1;
        static char name[] = "app_gui_tests";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        // The application goes first and the directory with its screen file only after it.
        delete application_;
        application_ = nullptr;
        screenConfig_.reset();
    }

private:
    // The closing zero of the text is left out, as it is not part of the file.
    static std::vector<uint8_t> bytesOf(const char* text) { return {text, text + std::strlen(text)}; }
    std::unique_ptr<TempDir> screenConfig_;
    QApplication* application_ = nullptr;
};

// Registered while the globals are initialised, before the tests run. The framework takes
// ownership and deletes the environment; the variable exists only to make the call.
[[maybe_unused]] const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The record is 72 MiB; only its fields (everything but the rings) are kept aside.
constexpr size_t kRingsStart = offsetof(T_ssDrives_, Ring);
// The record is treated as three byte ranges: before Ring, Ring itself, and after it. Only the
// outer two are saved and copied back.
constexpr size_t kRingsEnd = kRingsStart + sizeof(T_ssDrives_::Ring);

// Ring is not among the saved parts, so a test that depends on ring contents has to write them
// itself.
struct ProgramStateAtStart {
    std::vector<uint8_t> recordHead, recordTail;
    std::array<norvi::ScreenElement, norvi::kScreenElements> elements;
};

LinkCallLog currentLog;
std::vector<ShownBox> currentBoxes;
std::string currentProgramDir;
platform::VirtualLoop* virtualLoop = nullptr;

// The record as the link library's first Init leaves it. The library is started once,
// as the program starts it, and its start-up search is ended at once (the port map is
// empty: it would find nothing).
const ProgramStateAtStart& programStateAtStart() {
    // The static pointer is set by a lambda called on the spot, so the library is started on the
    // first call only and later calls return the same copy.
    static const ProgramStateAtStart* state = [] {
        virtualLoop = new platform::VirtualLoop;  // lives for the whole run, as the program's loop
        platform::installEventLoop(virtualLoop);
        static testing_support::RecordingWindow startupWindow;  // the frame the library's first Init sees
        norvi::mainFrameHandle = &startupWindow;
        norvi::g_msgDef = {};
        norvi::g_msgDef.NetTimerId = 10;
        norvi::g_msgDef.LinkTimerId = 11;
        norvi::g_link.Init(&norvi::mainFrameHandle, &norvi::g_msgDef, &norvi::g_drives);
        storeRelaxed(norvi::g_drives.StartupStage, 1);
        norvi::g_link.Exit();
        norvi::mainFrameHandle = nullptr;

        auto* s = new ProgramStateAtStart;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&norvi::g_drives);
        // Copied after Exit, so the saved record holds what the library wrote at its start and no
        // search is still under way.
        s->recordHead.assign(bytes, bytes + kRingsStart);
        s->recordTail.assign(bytes + kRingsEnd, bytes + sizeof(T_ssDrives_));
        std::copy(std::begin(norvi::ScreenElementTable), std::end(norvi::ScreenElementTable), s->elements.begin());
        return s;
    }();
    return *state;
}

// The link library calls of the start-up and the shutdown, recorded instead of made.
class RecordedLinkCalls final : public norvi::LinkCalls {
public:
    // The version comes from the log, so a test can choose what the program is told.
    int32_t GetVer() override {
        currentLog.calls.push_back("GetVer");
        return currentLog.version;
    }
    // The definition, the settings and the port marks are copied at the moment of the call, so a
    // test can check what was ready before Init even if the program changes them later. The record
    // itself is left as it is.
    int32_t Init(platform::MessageTarget** window, DATA_CONNECT_MSG_DEF_STRUCT* def, T_ssDrives_* record) override {
        currentLog.calls.push_back("Init");
        currentLog.initWindow = window;
        currentLog.initDefinition = *def;
        currentLog.settingsAtInit = norvi::g_settings;
        std::memcpy(currentLog.portMarksAtInit, record->PortMark, sizeof currentLog.portMarksAtInit);
        return 1;
    }
    // Only the pointer is kept and the device is not filled in; the test can compare where it
    // points.
    int32_t LoadNetDiscoveryDataDefault(NET_DISCOVERY_RET_DATA_STRUCT* device) override {
        currentLog.calls.push_back("LoadNetDiscoveryDataDefault");
        currentLog.defaultDevice = device;
        return 1;
    }
    int32_t GetNetConnectSt(NET_DISCOVERY_RET_DATA_STRUCT* out) override {
        currentLog.calls.push_back("GetNetConnectSt");
        // Without a connection the result is 0 and the caller's structure stays untouched.
        if (!currentLog.netConnected) return 0;
        *out = currentLog.connectedDevice;
        return 1;
    }
    int32_t Exit() override {
        currentLog.calls.push_back("Exit");
        // Lists the program directory at the time of Exit, which shows which files had been
        // written before the link was ended. The list is sorted, as the order of a directory
        // listing is not defined.
        for (const auto& entry : fs::directory_iterator(currentProgramDir))
            currentLog.filesAtExit.push_back(entry.path().filename().string());
        std::sort(currentLog.filesAtExit.begin(), currentLog.filesAtExit.end());
        return 1;
    }
    // Reports success but leaves no entry in the log.
    int32_t SetSendSpecialDataC(const uint8_t*, int32_t, int32_t) override { return 1; }
} recordedLinkCalls;

// Message boxes recorded instead of shown.
class RecordedBoxes final : public norvi::MessageBoxes {
public:
    void show(const std::string& caption, const std::string& text) override { currentBoxes.push_back({caption, text}); }
} recordedBoxes;

void restoreProgramState() {
    const ProgramStateAtStart& s = programStateAtStart();
    auto* bytes = reinterpret_cast<uint8_t*>(&norvi::g_drives);
    std::copy(s.recordHead.begin(), s.recordHead.end(), bytes);
    std::copy(s.recordTail.begin(), s.recordTail.end(), bytes + kRingsEnd);
    std::copy(s.elements.begin(), s.elements.end(), norvi::ScreenElementTable);
    // Has to follow the copying, which brings back the stage saved after the library's start and
    // would overwrite this 0.
    storeRelaxed(norvi::g_drives.StartupStage, 0);  // the search of a program that has just started
    platform::installEventLoop(virtualLoop);

    app_testing::resetCoreGlobals();
    norvi::windowTitle.clear();
    std::strcpy(norvi::captionText, "www");
    std::memset(norvi::captionOverride, 0, sizeof norvi::captionOverride);
    norvi::mainFrameHandle = nullptr;
    norvi::g_msgDef = {};
    norvi::g_frameStart = {};
    norvi::g_hintTaken = {};
    // The surfaces are released while g_surfaces still describes them, and only then is it
    // emptied.
    norvi::ReleaseSurfaces();
    norvi::g_surfaces = {};
    // These hooks may point at objects of the test that has just ended, so they are cleared before
    // anything can call them again.
    norvi::setWindowOps(nullptr);
    norvi::setFramePresenter(nullptr);
    norvi::setFrameRenderer(nullptr);
    norvi::setShellWindows(nullptr);
    norvi::setDesktopServices(nullptr);
    norvi::setLinkCalls(&recordedLinkCalls);
    norvi::setMessageBoxes(&recordedBoxes);
    currentLog = {};
    currentBoxes.clear();
}

}  // namespace

// Makes sure that the start state has been built, since the loop is created there; the reference
// is therefore valid even before the first SetUp.
platform::VirtualLoop& loop() {
    programStateAtStart();
    return *virtualLoop;
}

LinkCallLog& linkLog() { return currentLog; }

std::vector<ShownBox>& shownBoxes() { return currentBoxes; }

// The restore comes first, because it empties g_frameStart and would wipe the lock directory set
// below. The texts are loaded last, once the program directory is known.
void GuiTest::SetUp() {
    restoreProgramState();
    currentProgramDir = programDir.path();
    norvi::setProgramDir(programDir.path());
    norvi::g_frameStart.titleLockDir = lockDir.path();
    norvi::LoadTexts();
}

// Restoring here as well, and not just in the next SetUp, clears the pointers to the fixture's
// members before those are destroyed.
void GuiTest::TearDown() { restoreProgramState(); }

}  // namespace gui_testing
