#pragma once
// What every GUI test starts from: one off-screen QApplication for the run, the virtual
// loop as the platform's event loop (its clock is the process clock, so ticks and timers
// move only when a test advances them), the program's state as at start-up put back
// before and after each test, a fresh program directory and title-lock directory, link
// library calls that are recorded instead of starting the library, and message boxes
// that are recorded instead of shown.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/data_connect_msg_def.h"
#include "common/net_discovery_ret_data.h"
#include "core/display/window_handle.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "gui/picture/render_frame.h"
#include "gui/picture/surfaces.h"
#include "platform/virtual_loop.h"
#include "support/temp_files.h"

namespace gui_testing {

/// A fresh empty directory, removed with its files at the end.
struct TempDir : testing_support::TempDir {
    TempDir() : testing_support::TempDir("norvi-gui") {}
};
using testing_support::readFile;
using testing_support::writeFile;

/// The virtual loop installed for the whole run.
platform::VirtualLoop& loop();

/// A main-frame handle with fixed rectangles, for drawing without a frame.
class FixedWindow final : public norvi::WindowHandle {
public:
    explicit FixedWindow(norvi::Rect client = {0, 0, 801, 568}) : client_(client) {}
    platform::LResult windowProc(uint32_t, platform::WParam, platform::LParam) override { return 0; }
    norvi::Rect windowRect() override { return {100, 100, 100 + client_.width(), 100 + client_.height()}; }
    norvi::Rect clientRect() override { return client_; }
    void moveWindow(const norvi::Rect&) override {}
    int screenWidth() override { return 1280; }
    int screenHeight() override { return 1024; }
    void setClient(norvi::Rect client) { client_ = client; }

private:
    norvi::Rect client_;
};

/// What the recorded link library calls saw, and what they answer.
struct LinkCallLog {
    std::vector<std::string> calls;  // "GetVer", "Init", ... in order
    int32_t version = 405;           // GetVer's answer
    // At Init: its arguments, and the settings and port marks in memory then.
    platform::MessageTarget** initWindow = nullptr;
    DATA_CONNECT_MSG_DEF_STRUCT initDefinition{};
    norvi::ModelSettings settingsAtInit{};
    uint8_t portMarksAtInit[256] = {};
    const NET_DISCOVERY_RET_DATA_STRUCT* defaultDevice = nullptr;  // LoadNetDiscoveryDataDefault's argument
    bool netConnected = false;                  // GetNetConnectSt reports connectedDevice
    NET_DISCOVERY_RET_DATA_STRUCT connectedDevice{};
    std::vector<std::string> filesAtExit;       // files of the program directory when Exit ran
};
/// The log of the current test.
LinkCallLog& linkLog();

/// A recorded message box.
struct ShownBox {
    std::string caption, text;
};
/// The boxes of the current test.
std::vector<ShownBox>& shownBoxes();

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir programDir;
    TempDir lockDir;
};

/// Counts presented frames.
struct FrameCounter final : norvi::FramePresenter {
    int frames = 0;
    void framePresented() override { ++frames; }
};

/// A GuiTest whose frames are composed on surfaces of a fixed main window and counted.
class PresentingTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        norvi::mainFrameHandle = &window;
        ASSERT_EQ(1, norvi::CreateSurfaces(&window));
        norvi::setFramePresenter(&counter);
        norvi::setFrameRenderer(&norvi::pictureRenderer());
    }

    FixedWindow window;
    FrameCounter counter;
};

}  // namespace gui_testing
