// The program's start-up and shutdown: the order of the settings and the link library's
// calls, the message definition, the version check, unique titles, the connect query,
// the caption, the last start-up stages and the files written at exit.
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QLabel>

#include <cstring>

#include "app/gui/gui_fixture.h"
#include "common/relaxed.h"
#include "core/control/caption_text.h"
#include "core/control/title_lock.h"
#include "core/lang/text_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_app.h"
#include "platform/message_target.h"

namespace {

using gui_testing::GuiTest;
using gui_testing::linkLog;
using gui_testing::loop;
using gui_testing::readFile;
using gui_testing::shownBoxes;
using gui_testing::writeFile;
using namespace norvi;

// The title a copy gets when no other copy holds it. A second copy is expected to show the same
// text with " (1)" appended, so the tests build both forms from this constant.
const std::string kTitle = "Norvi Oscillograph software 408";

// Splits a value into four bytes, low byte first, as the settings file and the link library's
// structures hold it: 1 becomes 01 00 00 00. Each cast keeps only the low eight bits of the
// shifted value.
std::vector<uint8_t> leWord(int32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
// A file that is too short gives an empty vector, so a comparison with a four-byte word fails
// cleanly instead of reading past the end.
std::vector<uint8_t> bytesAt(const std::vector<uint8_t>& file, size_t offset, size_t n) {
    if (file.size() < offset + n) return {};
    return {file.begin() + long(offset), file.begin() + long(offset + n)};
}

// The top-level widget list covers the whole process, so callers compare with a count taken
// beforehand rather than expect an absolute number.
int countFrames() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<CMainFrame*>(w) != nullptr;
    return n;
}

using StartUp = GuiTest;

TEST_F(StartUp, SettingsAreReadBeforeTheLinkLibraryStartsWithTheMessageDefinition) {
    // The file has to be in place before InitInstance runs. Its size, 1032 bytes, is the one the
    // shutdown test expects to be written. Setting one byte is enough for a field because the rest
    // stay zero and the low byte comes first.
    std::vector<uint8_t> settings(1032, 0);
    settings[4] = 1;     // background: white
    settings[492] = 3;   // lineWidth
    settings[572] = 0x11;  // lastNetDevice: first MAC byte
    writeFile(programDir.file("Norvi.cfg"), settings);
    std::vector<uint8_t> ports(256, 0);
    ports[3] = 0xAA;
    writeFile(programDir.file("PortIndex.cfg"), ports);

    CNorviOscillographApp app;
    ASSERT_TRUE(app.InitInstance());
    const auto& log = linkLog();
    // Comparing the whole list fixes both the order and the absence of further calls: the version
    // is asked first, and the default device is handed over only after Init.
    EXPECT_EQ((std::vector<std::string>{"GetVer", "Init", "LoadNetDiscoveryDataDefault"}), log.calls);
    // These values were captured when Init was called, so they prove that both files had been read
    // by then; checking g_settings after start-up would not show the order.
    EXPECT_EQ(1, log.settingsAtInit.background);
    EXPECT_EQ(3, log.settingsAtInit.lineWidth);
    EXPECT_EQ(0xAA, log.portMarksAtInit[3]);
    // The library receives the address of the global handle variable, not the handle stored in it.
    EXPECT_EQ(&mainFrameHandle, log.initWindow);
    EXPECT_EQ(app.mainFrame()->handle(), mainFrameHandle);

    // Words 0 to 14: the two timer ids, the eight message numbers, then zeros.
    int32_t words[15];
    // Copied out as plain words so that the layout itself is checked, whatever the fields are
    // called.
    std::memcpy(words, &log.initDefinition, sizeof words);
    // The message numbers run without a gap from 1125 to 1132; the last one is the connect query
    // sent in a later test.
    const int32_t expected[15] = {10, 11, 1125, 1126, 1127, 1128, 1129, 1130, 1131, 1132, 0, 0, 0, 0, 0};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(expected[i], words[i]) << "word " << i;

    // The pointer must be the settings' own device record, not a copy. The assertion also guards
    // the dereference that follows.
    ASSERT_EQ(&g_settings.lastNetDevice, log.defaultDevice);
    EXPECT_EQ(0x11, log.defaultDevice->Mac[0]);
    EXPECT_EQ("Norvi", modelName);
    EXPECT_STREQ("Connecting.  if the connection is too long, restart the software; or check the device settings!",
                 g_display.hintText);
    EXPECT_EQ(kTitle, windowTitle);
    EXPECT_EQ(QString::fromStdString(kTitle), app.mainFrame()->windowTitle());
}

TEST_F(StartUp, ACopyStartedWhileAnotherRunsTakesTheNextTitle) {
    // Holds the plain title for the whole test, in the same lock directory the program uses; it
    // must outlive InitInstance, or the title would be free again.
    TitleLock runningCopy;
    ASSERT_EQ(kTitle, runningCopy.acquire(kTitle, lockDir.path()));
    CNorviOscillographApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(kTitle + " (1)", windowTitle);
    EXPECT_EQ(QString::fromStdString(kTitle + " (1)"), app.mainFrame()->windowTitle());
    EXPECT_EQ(app.mainFrame()->handle(), mainFrameHandle);  // found by its own title
}

struct VersionCase {
    int32_t version;
    bool accepted;
};
// Found by GoogleTest through the parameter's namespace, so a failing case is reported by its
// version number instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const VersionCase& c) { return os << "version " << c.version; }

class VersionCheck : public GuiTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, ALinkLibraryBelow405IsRefusedBeforeAnyWindow) {
    // Set before InitInstance, because GetVer is the first library call made there.
    linkLog().version = GetParam().version;
    const int framesBefore = countFrames();
    CNorviOscillographApp app;
    EXPECT_EQ(GetParam().accepted, app.InitInstance());
    if (GetParam().accepted) {
        EXPECT_TRUE(shownBoxes().empty());
        EXPECT_EQ(framesBefore + 1, countFrames());
    } else {
        // Asserted rather than expected, since the next line indexes the first box.
        ASSERT_EQ(1u, shownBoxes().size());
        EXPECT_EQ("DLL error!", shownBoxes()[0].text);
        EXPECT_EQ(std::vector<std::string>{"GetVer"}, linkLog().calls);  // Init never ran
        EXPECT_EQ(framesBefore, countFrames());
    }
}

// 404 and 405 stand on either side of the limit, so an off-by-one comparison fails one of them.
INSTANTIATE_TEST_SUITE_P(Versions, VersionCheck,
                         ::testing::Values(VersionCase{404, false}, VersionCase{0, false}, VersionCase{405, true},
                                           VersionCase{406, true}));

// The version drops to a refused value after the first frame has asked. The second frame is still
// accepted, and the single GetVer in the log shows that the earlier result was reused.
TEST_F(StartUp, OnlyTheFirstFrameOfARunAsksForTheVersion) {
    CMainFrame first;
    ASSERT_TRUE(first.PreCreateWindow());
    linkLog().version = 404;
    CMainFrame second;
    EXPECT_TRUE(second.PreCreateWindow());
    EXPECT_EQ(std::vector<std::string>{"GetVer"}, linkLog().calls);
}

TEST_F(StartUp, TheConnectQueryIsAnsweredWithOneAndTheDeviceIsCopied) {
    CNorviOscillographApp app;
    ASSERT_TRUE(app.InitInstance());
    NET_DISCOVERY_RET_DATA_STRUCT device;
    auto* deviceBytes = reinterpret_cast<uint8_t*>(&device);
    // Neighbouring bytes differ, so a copy that is shifted or cut short cannot compare equal to
    // the original. The first byte, 0x30, is the one looked for at byte 164 below.
    for (size_t i = 0; i < sizeof device; ++i) deviceBytes[i] = uint8_t(0x30 + i);
    DATA_CONNECT_MSG_DEF_STRUCT libraryCopy{};

    // The query's answer is written into the structure passed as the second parameter, and it is
    // read as soon as send returns, without running the loop.
    platform::send(mainFrameHandle, 1132, platform::WParam(&device), platform::LParam(&libraryCopy));
    // Read by byte offset, not through the ConnectAnswer field, so the position is checked too:
    // byte 48 is word 12.
    const auto* answer = reinterpret_cast<const uint8_t*>(&libraryCopy) + 48;
    EXPECT_EQ(leWord(1), std::vector<uint8_t>(answer, answer + 4));
    EXPECT_EQ(0, std::memcmp(&g_drives.LinkInfo.ProposedDevice, &device, sizeof device));
    EXPECT_EQ(0x30, reinterpret_cast<const uint8_t*>(&g_drives.LinkInfo)[164]);  // at byte 164 of LinkInfo
}

TEST_F(StartUp, OtherMessagesGetNoConnectAnswer) {
    CNorviOscillographApp app;
    ASSERT_TRUE(app.InitInstance());
    NET_DISCOVERY_RET_DATA_STRUCT device{};
    device.Mac[0] = 0x99;
    DATA_CONNECT_MSG_DEF_STRUCT libraryCopy{};
    // Carries the same two pointers as a real connect query, so only the message number differs.
    // Both targets start at zero, and a wrongly handled message would leave a 1 or the 0x99.
    platform::send(mainFrameHandle, 1131, platform::WParam(&device), platform::LParam(&libraryCopy));
    EXPECT_EQ(0, libraryCopy.ConnectAnswer);
    EXPECT_EQ(0, g_drives.LinkInfo.ProposedDevice.Mac[0]);
}

TEST_F(StartUp, TheViewIsEnabledAtStageOneAndTheFrameMovesStageTwoToThree) {
    CNorviOscillographApp app;
    ASSERT_TRUE(app.InitInstance());
    QWidget* view = app.mainFrame()->centralWidget();
    EXPECT_FALSE(view->isEnabled());
    loop().advance(30);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_EQ(0, loadRelaxed(g_drives.StartupStage));

    // The test plays the library's part here, because the loop alone leaves the stage at 0. The
    // next advance enables the view and gives stage 2; the longer one after it lets the frame
    // reach stage 3.
    storeRelaxed(g_drives.StartupStage, 1);  // the link library ended its first attempt
    loop().advance(30);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(2, loadRelaxed(g_drives.StartupStage));
    loop().advance(100);
    EXPECT_EQ(3, loadRelaxed(g_drives.StartupStage));
    // No device answered: the hint pane shows the connecting hint.
    EXPECT_EQ(QString::fromLatin1(TextIn(kEnglish, 48)), app.mainFrame()->statusPane(kHintPane)->text());
}

TEST_F(StartUp, ShutdownWritesTheSettingsFilesBeforeTheLinkLibraryExits) {
    {
        CNorviOscillographApp app;
        ASSERT_TRUE(app.InitInstance());
        // The model name decides the name of the second settings file, Zelk-21.cfg, which must end
        // up byte for byte equal to Norvi.cfg.
        modelName = "Zelk-21";  // as identified
        g_settings.language = 1;
        g_settings.background = 1;
        g_drives.PortMark[5] = 0xAA;
        // With a connection reported, shutdown takes the connected device into the settings; its
        // first MAC byte, 0x42, is expected at byte 572 of the file.
        linkLog().netConnected = true;
        linkLog().connectedDevice.Mac[0] = 0x42;
        // Drops the start-up calls, so the list checked below holds only those made by shutdown.
        linkLog().calls.clear();
        app.ExitInstance();
    }
    // The connection state has to be queried before Exit. The file list below was taken during
    // Exit, which shows that all four files already existed then.
    EXPECT_EQ((std::vector<std::string>{"GetNetConnectSt", "Exit"}), linkLog().calls);
    EXPECT_EQ((std::vector<std::string>{"Language.txt", "Norvi.cfg", "PortIndex.cfg", "Zelk-21.cfg"}),
              linkLog().filesAtExit);

    const std::vector<uint8_t> settings = readFile(programDir.file("Norvi.cfg"));
    ASSERT_EQ(1032u, settings.size());
    EXPECT_EQ(leWord(1), bytesAt(settings, 0, 4));  // language: English
    EXPECT_EQ(leWord(1), bytesAt(settings, 4, 4));  // background: white
    EXPECT_EQ(0x42, settings[572]);                  // the network device in use
    EXPECT_EQ(settings, readFile(programDir.file("Zelk-21.cfg")));

    const std::vector<uint8_t> ports = readFile(programDir.file("PortIndex.cfg"));
    ASSERT_EQ(256u, ports.size());
    EXPECT_EQ(0xAA, ports[5]);
    EXPECT_EQ(0, ports[255]);
}

TEST_F(StartUp, AnEmptyCaptionOverrideLeavesTheWebAddress) {
    std::strcpy(g_drives.WebAddress, "http://zelk.example/scope");
    TakeCaptionText();
    EXPECT_STREQ("http://zelk.example/scope", captionText);
}

TEST_F(StartUp, ACaptionOverrideIsDescrambledAndWins) {
    std::strcpy(g_drives.WebAddress, "http://zelk.example/scope");
    // "www" raised by the keys 1, 8 and 2 of positions 0, 1 and 2.
    const uint8_t scrambled[] = {0x78, 0x7F, 0x79};
    // Only the three characters are copied, without a terminator, so the text ends at the zero
    // byte that already follows them in captionOverride.
    std::memcpy(captionOverride, scrambled, sizeof scrambled);
    TakeCaptionText();
    EXPECT_STREQ("www", captionText);
}

// Traced: 0x78 - 1, 0x7F - 8 and 0x79 - 2 all give 0x77, and 0x05 - 3 gives 0x02. A zero byte
// stays zero but does not end the work: position 4 is still lowered after the zero at position 3,
// so the length argument sets the end.
TEST_F(StartUp, DescramblingLowersEachNonZeroByteByItsPositionsKey) {
    uint8_t bytes[] = {0x78, 0x7F, 0x79, 0x00, 0x05, 0x00};
    DescrambleCaption(bytes, sizeof bytes);
    const uint8_t expected[] = {0x77, 0x77, 0x77, 0x00, 0x02, 0x00};  // key of position 4 is 3
    EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof bytes));
}

// With no terminator in the source, the copy has to stop by its own limit and add the terminator
// itself.
TEST_F(StartUp, TheCaptionStopsAfter255Characters) {
    std::memset(g_drives.WebAddress, 'a', sizeof g_drives.WebAddress);  // no terminator at all
    TakeCaptionText();
    EXPECT_EQ(255u, std::strlen(captionText));
}

}  // namespace
