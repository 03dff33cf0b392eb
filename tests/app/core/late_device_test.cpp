// A device plugged in after the link search, on the program's side, on the virtual clock:
// a new serial device starts the link library's late search once it has settled, only
// after the search window and only while no device or link is there; the device that
// search finds is identified as one found at start-up. And each serial device that this
// user may not open is told once, in the hint pane and on stderr.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/core_fixture.h"
#include "common/relaxed.h"
#include "core/control/late_device.h"
#include "core/control/main_tick.h"
#include "core/device/port_permission.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/link_calls.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/tick_state.h"
#include "platform/clock.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

std::string hint() { return g_display.hintText ? g_display.hintText : ""; }

// New devices as a test plays them, and the link library's two calls as it answers them.
class LateDeviceTest : public CoreTest, public NewSerialDevices, public LinkCalls {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        setNewSerialDevices(this);
        setLinkCalls(this);
        storeRelaxed(g_drives.StartupStage, 3);  // the search window has ended, start-up is done
        storeRelaxed(g_drives.LinkKind, 0);
        g_tick.firstConnection = 0;  // the start-up identification found nothing
    }
    void TearDown() override {
        setNewSerialDevices(nullptr);
        CoreTest::TearDown();
    }

    bool appeared() override { return std::exchange(plugged, false); }
    int32_t ConnectNewComPortC() override {
        ++searches;
        return searchStarts;
    }
    int32_t GetComPortRefusalC(COM_PORT_REFUSAL_STRUCT* out) override {
        if (refusal.Refusals == 0) return 0;
        *out = refusal;
        return 1;
    }

    // View ticks every 30 ms for ms.
    void ticks(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 30) {
            LateDeviceStep();
            core_testing::linkLoop().clock().advance(30);
        }
    }
    void refuse(const char* device, int error = EACCES) {
        ++refusal.Refusals;
        refusal.ComPort = 3;
        refusal.Error = error;
        std::memset(refusal.DevicePath, 0, sizeof refusal.DevicePath);
        std::strncpy(refusal.DevicePath, device, sizeof refusal.DevicePath - 1);
    }

    bool plugged = false;
    int searches = 0;
    int32_t searchStarts = 1;
    COM_PORT_REFUSAL_STRUCT refusal{};
};

TEST_F(LateDeviceTest, ANewDeviceIsSearchedForOnceItHasSettled) {
    ticks(300);
    EXPECT_EQ(0, searches);  // nothing appeared
    plugged = true;
    ticks(990);
    EXPECT_EQ(0, searches);  // udev may still be setting its group and mode
    plugged = true;          // it changed again: the quiet time starts over
    ticks(990);
    EXPECT_EQ(0, searches);
    ticks(60);
    EXPECT_EQ(1, searches);
    EXPECT_EQ(1, g_tick.firstConnection);  // what it finds is identified as at start-up
    ticks(3000);
    EXPECT_EQ(1, searches);  // once per appearance
}

TEST_F(LateDeviceTest, NoSearchWhileTheStartupSearchRunsButOneAfterIt) {
    storeRelaxed(g_drives.StartupStage, 0);
    plugged = true;
    ticks(3000);
    EXPECT_EQ(0, searches);
    storeRelaxed(g_drives.StartupStage, 1);  // ended; the program has not set it up yet
    ticks(300);
    EXPECT_EQ(0, searches);
    storeRelaxed(g_drives.StartupStage, 2);
    ticks(60);
    EXPECT_EQ(1, searches);  // a device plugged in during the window is looked for now
}

TEST_F(LateDeviceTest, NoSearchWhileADeviceOrALinkIsThere) {
    struct Case {
        int ready;
        uint8_t linkKind;
    };
    for (const Case c : {Case{1, 1}, Case{0, 1}, Case{0, 2}, Case{1, 0}}) {
        deviceReady = c.ready;
        storeRelaxed(g_drives.LinkKind, c.linkKind);
        plugged = true;
        ticks(2000);
        EXPECT_EQ(0, searches) << c.ready << " " << int(c.linkKind);
        // An appearance while a device was there is not remembered for later.
        deviceReady = 0;
        storeRelaxed(g_drives.LinkKind, 0);
        ticks(2000);
        EXPECT_EQ(0, searches) << c.ready << " " << int(c.linkKind);
    }
}

TEST_F(LateDeviceTest, ASearchTheLibraryDoesNotStartArmsNoIdentification) {
    searchStarts = 0;
    plugged = true;
    ticks(1100);
    EXPECT_EQ(1, searches);
    EXPECT_EQ(0, g_tick.firstConnection);
}

TEST_F(LateDeviceTest, TheDeviceALateSearchFindsIsIdentifiedAtStageOne) {
    plugged = true;
    ticks(1100);
    ASSERT_EQ(1, g_tick.firstConnection);
    // What the library does when it finds the device: serial link, stage 1.
    storeRelaxed(g_drives.LinkKind, 1);
    storeRelaxed(g_drives.StartupStage, 1);
    core_testing::setDeviceName("Zelk-21B  ");
    storeRelaxed(g_drives.AcqMode, 1);
    ASSERT_TRUE(StartupTick());
    EXPECT_EQ(1, g_drives.LinkInfo.ActiveLink);  // IdentifyDevice's ConnectComPortC committed the link
    EXPECT_STREQ("Local_USB", g_drives.LinkInfo.PeerName);
    EXPECT_EQ(1, deviceReady);
    EXPECT_EQ("Zelk-21B", modelName);
    EXPECT_EQ(2, g_drives.ChannelCount);
    EXPECT_EQ(2, loadRelaxed(g_drives.StartupStage));
    EXPECT_EQ(std::string(TextIn(kEnglish, 49)), hint());
}

using PortPermissionTest = LateDeviceTest;

TEST_F(PortPermissionTest, EachRefusedDeviceIsToldOnceInTheHintAndOnStderr) {
    testing::internal::CaptureStderr();
    PortPermissionStep();
    EXPECT_EQ("", hint());  // nothing refused yet
    refuse("/nonexistent/ttyUSB0");
    PortPermissionStep();
    EXPECT_EQ(PortPermissionHint("/nonexistent/ttyUSB0", std::nullopt, kEnglish), hint());
    g_display.hintText = "";
    refuse("/nonexistent/ttyUSB0");  // the next search is refused again: told already
    PortPermissionStep();
    EXPECT_EQ("", hint());
    refuse("/nonexistent/ttyACM1", EPERM);
    PortPermissionStep();
    EXPECT_NE(std::string::npos, hint().find("/nonexistent/ttyACM1")) << hint();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ("NorviOscillograph: COM3: " + PortPermissionAdvice("/nonexistent/ttyUSB0", std::nullopt) +
                  " (Permission denied)\nNorviOscillograph: COM3: " +
                  PortPermissionAdvice("/nonexistent/ttyACM1", std::nullopt) + " (Operation not permitted)\n",
              printed);
}

TEST_F(PortPermissionTest, TheHintIsInTheChosenLanguageAndStderrInEnglish) {
    g_settings.language = kChinese;
    testing::internal::CaptureStderr();
    refuse("/nonexistent/ttyUSB0");
    PortPermissionStep();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(PortPermissionHint("/nonexistent/ttyUSB0", std::nullopt, kChinese), hint());
    EXPECT_NE(std::string::npos, printed.find("No permission to open /nonexistent/ttyUSB0")) << printed;
}

struct Advice {
    int language;  // -1: the advice for stderr
    const char* group;
    const char* utf8;
};

class PortPermissionTexts : public ::testing::TestWithParam<Advice> {};

TEST_P(PortPermissionTexts, NameTheDeviceAndWhatGivesAccess) {
    const Advice& a = GetParam();
    const std::optional<std::string> group = a.group ? std::optional<std::string>(a.group) : std::nullopt;
    const std::string text = a.language < 0 ? PortPermissionAdvice("/dev/ttyUSB0", group)
                                            : PortPermissionHint("/dev/ttyUSB0", group, a.language);
    EXPECT_EQ(a.utf8, textToUtf8(text.c_str()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PortPermissionTexts,
    ::testing::Values(
        Advice{-1, "dialout",
               "No permission to open /dev/ttyUSB0: add your user to the group dialout "
               "(sudo usermod -aG dialout $USER), then log out and in again."},
        Advice{-1, nullptr,
               "No permission to open /dev/ttyUSB0: ask the administrator for read and write access to it."},
        Advice{kEnglish, "dialout", "No permission for /dev/ttyUSB0: join the group dialout, then log in again."},
        Advice{kEnglish, nullptr, "No permission for /dev/ttyUSB0: ask the administrator for access."},
        Advice{kCustomLanguage, "uucp", "No permission for /dev/ttyUSB0: join the group uucp, then log in again."},
        Advice{kChinese, "dialout", "没有权限打开 /dev/ttyUSB0：请加入 dialout 组，然后重新登录。"},
        Advice{kChinese, nullptr, "没有权限打开 /dev/ttyUSB0：请向管理员申请读写权限。"}));

}  // namespace
