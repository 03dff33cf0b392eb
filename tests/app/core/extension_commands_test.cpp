// The commands of the floating windows and the help menu: the extension window and its
// docking, the custom channel legend, the product information box and the screen ruler.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/commands/command_table.h"
#include "core/control/extension_docking.h"
#include "core/control/product_information.h"
#include "core/display/window_handle.h"
#include "core/lang/extension_hints.h"
#include "core/lang/text_tables.h"
#include "core/state/desktop_services.h"
#include "core/state/display_state.h"
#include "core/state/floating_windows.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"
#include "core/state/shell_windows.h"

namespace {

using core_testing::CoreTest;
using core_testing::writeFile;
using namespace norvi;

// Runs commands by number, asks for their state, and checks both the global state and the calls
// that reach the recording windows and services below. Opening, docking and the legend work
// through flags in g_extension, g_display and g_settings, which one step sets and a later one
// reads, so the order of calls within a test matters. The product information tests skip the
// commands and compare the texts built from the record and the model name. Fake windows and
// services are installed after the base fixture's setup, which clears those pointers.
std::string hint() { return g_display.hintText ? g_display.hintText : ""; }
std::string english(int entry) { return TextIn(kEnglish, entry); }

struct RecordedWindows final : ShellWindows {
    std::vector<std::string> calls;
    void openExtensionWindow() override {
        calls.push_back("open");
        // Reports the creation from inside the open call, so the window already counts as open
        // when runCommand returns.
        ExtensionWindowCreated();
    }
    void moveExtensionWindow(int x, int y) override { calls.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
    void showProductInformation() override { calls.push_back("product"); }
};

// Records each path before answering, so a start that fails is listed too; starts chooses the
// answer.
struct RecordedServices final : DesktopServices {
    std::vector<std::string> started;
    bool starts = true;
    bool openUrl(const std::string&) override { return false; }
    bool startProgram(const std::string& path) override {
        started.push_back(path);
        return starts;
    }
};

// The main window: its rectangle on the screen.
struct MainWindow final : WindowHandle {
    // Left, top, right, bottom. A docked window goes to the right edge and the top, hence the
    // 941,80 expected below.
    Rect rect{120, 80, 941, 707};
    platform::LResult windowProc(uint32_t, platform::WParam, platform::LParam) override { return 0; }
    Rect windowRect() override { return rect; }
    Rect clientRect() override { return {0, 0, 801, 568}; }
    void moveWindow(const Rect&) override {}
    int screenWidth() override { return 1920; }
    int screenHeight() override { return 1080; }
};

// Puts a main window with a known rectangle behind mainFrameHandle, so that docking positions can
// be worked out by hand.
class ExtensionCommands : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Has to follow CoreTest::SetUp, which sets both of these pointers to null.
        setShellWindows(&windows);
        setDesktopServices(&services);
        // The handle normally points to a window created once for the whole process, so it is kept
        // and put back afterwards.
        saved = mainFrameHandle;
        mainFrameHandle = &mainWindow;
    }
    void TearDown() override {
        // mainWindow is destroyed with the fixture; without this line the global handle would
        // point to a dead object in the next test.
        mainFrameHandle = saved;
        CoreTest::TearDown();
    }
    int state(uint32_t id) { return commandState(id); }

    RecordedWindows windows;
    RecordedServices services;
    MainWindow mainWindow;
    platform::MessageTarget* saved = nullptr;
};

TEST_F(ExtensionCommands, TheExtensionWindowIsOpenedOnceAtATime) {
    g_extension.listActive = 1;  // left so by a window closed while its list had the keyboard
    EXPECT_EQ(kCommandEnabled, state(32835));
    ASSERT_TRUE(runCommand(32835));
    EXPECT_EQ((std::vector<std::string>{"open"}), windows.calls);
    EXPECT_EQ(english(56), hint());
    EXPECT_EQ(1, g_extension.extensionOpen);
    // Opening also asks for the fields to be filled, clears the stale list flag and presets the
    // capture request to 10.
    EXPECT_EQ(1, g_extension.refreshRequest);
    EXPECT_EQ(0, g_extension.listActive);
    EXPECT_EQ(10, g_recordedFrames.captureRequest);
    // Neither enabled nor ticked while the window is open; running the command anyway must not
    // open a second one.
    EXPECT_EQ(0, state(32835));
    runCommand(32835);
    EXPECT_EQ(1u, windows.calls.size());
    ExtensionWindowDestroyed();
    EXPECT_EQ(kCommandEnabled, state(32835));
    EXPECT_STREQ("Ctrl+J", findCommand(32835)->shortcut);
}

TEST_F(ExtensionCommands, DockingKeepsTheWindowAtTheMainWindowsRightEdge) {
    // Marks the window as open without the open command, so the list of calls starts empty.
    ExtensionWindowCreated();
    // The tick shows that docking is on from the start.
    EXPECT_EQ(kCommandEnabled | kCommandTicked, state(32834));
    DockingCheck(0);  // the main window has not moved
    EXPECT_TRUE(windows.calls.empty());
    g_display.windowMoved = 1;
    DockingCheck(0);
    EXPECT_EQ((std::vector<std::string>{"move 941,80"}), windows.calls);
    EXPECT_EQ(0, g_display.windowMoved);

    runCommand(32834);  // docking off
    EXPECT_EQ(english(59), hint());
    EXPECT_EQ(kCommandEnabled, state(32834));
    g_display.windowMoved = 1;
    // The main window moves while docking is off, so the next position can only come from this new
    // rectangle.
    mainWindow.rect = {0, 0, 500, 400};
    DockingCheck(0);
    EXPECT_EQ(1u, windows.calls.size());
    EXPECT_EQ(0, g_display.windowMoved);  // seen, though the window stays

    runCommand(32834);  // on again: docks at once
    EXPECT_EQ(english(58), hint());
    // The moved flag was already cleared by the last check, so this move comes from the command
    // itself: right edge 500, top 0.
    EXPECT_EQ("move 500,0", windows.calls.back());
}

// No window has been created here. Neither the check nor switching docking off and on may move
// anything, and the moved flag stays set, unlike with an open window, where the check clears it.
TEST_F(ExtensionCommands, AClosedWindowIsNeverMoved) {
    g_display.windowMoved = 1;
    DockingCheck(1);
    runCommand(32834);
    runCommand(32834);
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_EQ(1, g_display.windowMoved);
}

TEST_F(ExtensionCommands, TheWindowStartsBesideTheMainWindow) {
    int x = 0, y = 0;
    ASSERT_TRUE(ExtensionWindowPlace(x, y));
    EXPECT_EQ(941, x);
    EXPECT_EQ(80, y);
    // Without a main window there is no edge to start from, so the function reports failure;
    // TearDown puts the handle back.
    mainFrameHandle = nullptr;
    EXPECT_FALSE(ExtensionWindowPlace(x, y));
}

TEST_F(ExtensionCommands, TheLegendCommandTogglesTheLegend) {
    EXPECT_EQ(kCommandEnabled, state(32849));
    runCommand(32849);
    // The setting holds -1 for shown and 0 for hidden.
    EXPECT_EQ(-1, g_settings.legendShown);
    EXPECT_EQ(english(107), hint());
    EXPECT_EQ(kCommandEnabled | kCommandTicked, state(32849));
    // Cleared so that the null expected below proves that hiding the legend sets no hint.
    g_display.hintText = nullptr;
    runCommand(32849);
    EXPECT_EQ(0, g_settings.legendShown);
    EXPECT_EQ(nullptr, g_display.hintText);
}

TEST_F(ExtensionCommands, ProductInformationOpensTheBox) {
    runCommand(57664);
    EXPECT_EQ((std::vector<std::string>{"product"}), windows.calls);
}

// The mode is set by a separate chmod after writing, so the process umask cannot take bits away
// from it.
void makeProgram(const std::string& path, mode_t mode) {
    writeFile(path, {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    ::chmod(path.c_str(), mode);
}

// First only the capitalised name exists and is used; once both exist, the lower-case one wins.
// This needs a file system that tells the two names apart.
TEST_F(ExtensionCommands, TheRulerRunsSpanruleFromTheProgramDirectory) {
    makeProgram(dir.file("Spanrule"), 0755);
    runCommand(32876);
    EXPECT_EQ((std::vector<std::string>{dir.file("Spanrule")}), services.started);
    makeProgram(dir.file("spanrule"), 0755);  // the lower-case name comes first
    runCommand(32876);
    EXPECT_EQ(dir.file("spanrule"), services.started.back());
}

// Covers three failures: no file at all, a file without an execute bit, and a directory, whose
// mode 0755 would pass a test of the execute bits alone.
TEST_F(ExtensionCommands, AMissingOrNotExecutableRulerLeavesAHint) {
    runCommand(32876);
    EXPECT_EQ(ExtensionHintText(ExtensionHint::RulerMissing), hint());
    makeProgram(dir.file("spanrule"), 0644);
    ::mkdir(dir.file("Spanrule").c_str(), 0755);  // a directory is no program either
    // Cleared so that the second check cannot pass on the hint left by the first.
    g_display.hintText = nullptr;
    runCommand(32876);
    EXPECT_EQ(ExtensionHintText(ExtensionHint::RulerMissing), hint());
    EXPECT_TRUE(services.started.empty());
}

// The file exists and its owner may execute it, so the failure comes from startProgram itself and
// has a hint of its own.
TEST_F(ExtensionCommands, ARulerThatDoesNotStartLeavesAHint) {
    makeProgram(dir.file("spanrule"), 0700);
    services.starts = false;
    runCommand(32876);
    EXPECT_EQ(ExtensionHintText(ExtensionHint::RulerNotStarted), hint());
}

using ProductInformation = CoreTest;

TEST_F(ProductInformation, TheDeviceLineFollowsTheKindOfLink) {
    modelName = "Zelk-81";
    // The trailing blanks belong to the name and must come through unchanged in the line.
    core_testing::setDeviceName("Zelk-81A  ");
    g_drives.LinkKind = 0;
    EXPECT_EQ("", ProductDeviceLine());
    g_drives.LinkKind = 1;
    EXPECT_EQ("Zelk-81 Zelk-81A  ", ProductDeviceLine());
    g_drives.LinkKind = 2;
    g_drives.LinkInfo.PeerIp = 0x0A01A8C0;  // 192.168.1.10, first octet in the lowest byte
    // Mixed-case input and a value below 16 show the format: two upper-case digits per byte, so
    // 0x05 prints as 05.
    const uint8_t mac[6] = {0x00, 0x1a, 0x2B, 0xc4, 0x05, 0xFF};
    std::memcpy(g_drives.LinkInfo.PeerMac, mac, 6);
    EXPECT_EQ("Zelk-81 192.168.1.10 001A2BC405FF Zelk-81A  ", ProductDeviceLine());
    // Kind 3 gives the same line as kind 2, address and MAC included; kind 1 has only the model
    // and the name.
    g_drives.LinkKind = 3;
    EXPECT_EQ("Zelk-81 192.168.1.10 001A2BC405FF Zelk-81A  ", ProductDeviceLine());
}

TEST_F(ProductInformation, TheLinkCarriesTheProgramAndDeviceIdentity) {
    std::strcpy(captionText, "www.norvi.example");
    modelName = "Zelk-43B";
    core_testing::setDeviceName("Zelk-43B  ");
    // Reappears below as deviceType, just as captionText supplies the site.
    g_drives.AcqMode = 2;
    const ProductLinkValues v = ProductLink();
    EXPECT_EQ("www.norvi.example", v.site);
    EXPECT_EQ("Zelk-43B", v.model);
    EXPECT_EQ(408, v.programVersion);
    EXPECT_EQ(405, v.linkVersion);
    EXPECT_EQ(2, v.deviceType);
    EXPECT_EQ("Zelk-43B  ", v.name);
    EXPECT_EQ("000000000000", v.mac);
}

}  // namespace
