// End to end in real time: a device plugged in after the link search. The search window
// ends with nothing on COM 7, whose path does not exist yet; then the simulator's
// pseudo-terminal is mapped there (a symlink created in a scratch directory, as a device
// node appears in /dev), the platform's watch reports it, ConnectNewComPortC finds the
// device and it is acquired. Every wait is bounded; the pseudo-terminal is this test's own.

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/relaxed.h"
#include "late_search.h"
#include "link/zelk_connect_c.h"
#include "link_fixture.h"
#include "net_link.h"
#include "net_state.h"
#include "platform/poll_loop.h"
#include "platform/serial_device_watch.h"
#include "platform/termios_port.h"
#include "support/child_process.h"
#include "support/recording_window.h"
#include "support/temp_files.h"

namespace {

using testing_support::g_record;

constexpr int kComPort = 7;

// COM 7 is the path in the scratch directory, whether it exists yet or not.
class ScratchPortProvider final : public platform::SerialPortProvider {
public:
    explicit ScratchPortProvider(std::string path) : path_(std::move(path)) {}
    std::unique_ptr<platform::SerialPort> open(int number) override { return openWithReason(number).port; }
    platform::PortOpenResult openWithReason(int number) override {
        platform::PortOpenResult result;
        if (number != kComPort) return result;
        result.device = path_;
        result.port = platform::openTermiosPort(path_, &result.error);
        return result;
    }

private:
    std::string path_;
};

TEST(LateDeviceE2E, APseudoTerminalMappedAfterTheSearchWindowIsFoundAndAcquired) {
    zelk::resetLibraryForTests();
    lanvoy::resetNetState();
    testing_support::TempDir scratch("norvi-late");
    const std::string mapped = scratch.file("com7");
    ScratchPortProvider ports(mapped);
    platform::PollLoop loop;
    platform::installEventLoop(&loop);
    platform::installSerialPortProvider(&ports);
    testing_support::RecordingWindow window;
    CZelkConnectCApp app;
    window.handler = [&](uint32_t m, platform::WParam w, platform::LParam l) {
        return platform::LResult(app.OnMessage(m, w, l));
    };
    platform::MessageTarget* handle = &window;
    DATA_CONNECT_MSG_DEF_STRUCT msgDef = testing_support::programMessageDefinition();
    testing_support::ChildProcess device;

    app.Init(&handle, &msgDef, &g_record);
    g_record.ChannelCount = 2;
    g_record.TimeSizeAdj = 28;  // 10 ms per division: 10,000 samples per second and channel
    zelk::waitForPortSearchThread();
    EXPECT_STREQ("ConnectCom ERR!", g_record.TraceText[3]);  // COM 7 does not exist yet
    // The window's last 900 ms step comes next; the program then finishes its start-up.
    zelk::g_net.searchCountdown = 1;
    ASSERT_TRUE(loop.runUntil([] { return loadRelaxed(g_record.StartupStage) == 1; }, 2000));
    storeRelaxed(g_record.StartupStage, 3);

    const auto watch = platform::SerialDeviceWatch::forPaths({mapped});
    ASSERT_TRUE(watch->watching());
    ASSERT_TRUE(device.start(ZELK_DEVSIM_PATH, {"--pty", "--family", "stream", "--model", "Zelk-21", "--signal",
                                                "1=square:50", "--signal", "2=sine:50"}));
    const auto pty = device.firstLine(3000);
    ASSERT_TRUE(pty.has_value());
    ASSERT_EQ(0, ::symlink(pty->c_str(), mapped.c_str()));  // plugged in
    std::vector<std::string> appeared;
    ASSERT_TRUE(loop.runUntil([&] { return !(appeared = watch->takeAppeared()).empty(); }, 2000));
    EXPECT_EQ(std::vector<std::string>{mapped}, appeared);

    ASSERT_EQ(1, app.ConnectNewComPortC());
    ASSERT_TRUE(loop.runUntil([] { return loadRelaxed(g_record.LinkKind) == 1; }, 5000));
    zelk::waitForLateSearch();
    EXPECT_EQ(1, g_record.StartupStage);
    EXPECT_EQ(kComPort, g_record.ComPort);
    EXPECT_STREQ("Zelk-21B  ", g_record.DeviceName);
    EXPECT_EQ(1, app.ConnectComPortC());  // the program's identification commits the link
    EXPECT_TRUE(loop.runUntil([] { return g_record.PointComData[0] > 500 && g_record.PointComData[1] > 500; },
                              8000))
        << g_record.PointComData[0] << " " << g_record.PointComData[1];
    EXPECT_GT(g_record.GoodReplies, 0);

    app.Exit();
    zelk::resetLibraryForTests();
    lanvoy::resetNetState();
    platform::installSerialPortProvider(nullptr);
    platform::installEventLoop(nullptr);
    device.stop();
}

}  // namespace
