// End to end in real time: a simulated device on a pseudo-terminal (zelk-devsim) is found
// by the start-up search on the poll loop, identified and acquired into the rings; a port
// that hangs up or disappears is reopened; a device plugged in after the search window is
// seen by the platform's watch and found by ConnectNewComPortC. Every wait is bounded.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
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
#include "port_search.h"
#include "request_scheduler.h"
#include "serial_handle.h"
#include "support/child_process.h"
#include "support/recording_window.h"
#include "support/temp_files.h"
#include "test_seams.h"

namespace {

using testing_support::g_record;

constexpr int kComPort = 7;

// COM port 7 is the simulator's pseudo-terminal, whatever its path.
class PtyProvider : public platform::SerialPortProvider {
public:
    std::string path;
    std::unique_ptr<platform::SerialPort> open(int number) override {
        return number == kComPort && !path.empty() ? platform::openTermiosPort(path) : nullptr;
    }
};

struct Family {
    const char* name;
    int32_t acqMode;
    uint8_t packetMode;
};

class SerialLinkE2E : public ::testing::Test {
protected:
    void SetUp() override {
        zelk::resetLibraryForTests();
        lanvoy::resetNetState();
        platform::installEventLoop(&loop);
        platform::installSerialPortProvider(&ports);
        window.handler = [this](uint32_t m, platform::WParam w, platform::LParam l) {
            return platform::LResult(app.OnMessage(m, w, l));
        };
        handle = &window;
        msgDef = testing_support::programMessageDefinition();
    }
    void TearDown() override {
        app.Exit();
        zelk::resetLibraryForTests();
        lanvoy::resetNetState();
        platform::installSerialPortProvider(nullptr);
        platform::installEventLoop(nullptr);
        device.stop();
    }

    void startDevice(const char* family, std::vector<std::string> extra = {}, const std::string& errorPath = "") {
        // Through a link of the simulator's own: a reopen after it ended finds nothing, never
        // a terminal that reuses its number.
        std::vector<std::string> args = {"--pty", "--link", device.privatePath("com7"), "--family", family,
                                         "--model", "Zelk-52A", "--signal", "1=sine:50", "--signal", "2=square:50"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(device.start(ZELK_DEVSIM_PATH, args, errorPath));
        const auto path = device.firstLine(3000);
        ASSERT_TRUE(path.has_value());
        ports.path = *path;
    }

    // Init as the program does, with two channels so that the settings cycle is short, at
    // 10 ms per division (10,000 samples per second and channel).
    void startLink() {
        app.Init(&handle, &msgDef, &g_record);
        g_record.ChannelCount = 2;
        g_record.TimeSizeAdj = 28;
        ASSERT_TRUE(loop.runUntil(
            [] { return loadRelaxed(g_record.LinkKind) == 1 && loadRelaxed(g_record.StartupStage) == 1; }, 5000));
        zelk::waitForPortSearchThread();
        EXPECT_EQ(1, app.ConnectComPortC());
    }

    bool samplesBeyond(uint32_t count, uint32_t timeoutMs) {
        return loop.runUntil([&] { return g_record.PointComData[0] >= count && g_record.PointComData[1] >= count; },
                             timeoutMs);
    }

    // The last n samples of channel c before its receive position.
    std::vector<uint8_t> recent(int c, uint32_t n) {
        std::vector<uint8_t> out;
        for (uint32_t i = n; i > 0; --i) out.push_back(g_record.Ring[c][(g_record.PointComData[c] - i) & kRingMask]);
        return out;
    }

    platform::PollLoop loop;
    PtyProvider ports;
    testing_support::RecordingWindow window;
    platform::MessageTarget* handle = nullptr;
    DATA_CONNECT_MSG_DEF_STRUCT msgDef{};
    CZelkConnectCApp app;
    testing_support::ChildProcess device;
};

class EachFamily : public SerialLinkE2E, public ::testing::WithParamInterface<Family> {};

}  // namespace

TEST_P(EachFamily, FoundIdentifiedAndAcquired) {
    const Family& f = GetParam();
    startDevice(f.name);
    startLink();
    EXPECT_EQ(f.acqMode, g_record.AcqMode);
    EXPECT_EQ(f.packetMode, g_record.PacketMode);
    EXPECT_STREQ("Zelk-52A  ", g_record.DeviceName);
    EXPECT_EQ(kComPort, g_record.ComPort);
    EXPECT_EQ(2000000, g_record.BaudRate);
    EXPECT_EQ(0xAA, g_record.PortMark[kComPort]);
    EXPECT_STREQ("Local_USB", g_record.LinkInfo.PeerName);

    ASSERT_TRUE(samplesBeyond(3000, 10000)) << g_record.PointComData[0] << " " << g_record.PointComData[1];
    EXPECT_GT(g_record.GoodReplies, 0);
    EXPECT_EQ(0, g_record.BadReplies);

    // CH1 carries a 50 Hz sine: many levels. CH2 a 50 Hz square: nearly all samples at its two levels.
    const std::vector<uint8_t> sine = recent(0, 1000);
    std::vector<uint8_t> levels = sine;
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    EXPECT_GE(levels.size(), 30u);
    EXPECT_GE(levels.back() - levels.front(), 40);

    const std::vector<uint8_t> square = recent(1, 1000);
    const uint8_t lo = *std::min_element(square.begin(), square.end());
    const uint8_t hi = *std::max_element(square.begin(), square.end());
    ASSERT_GE(hi - lo, 40);
    const auto atEdge = std::count_if(square.begin(), square.end(), [&](uint8_t v) { return v <= lo + 2 || v >= hi - 2; });
    EXPECT_GE(atEdge, 950);
}

INSTANTIATE_TEST_SUITE_P(Families, EachFamily,
                         ::testing::Values(Family{"stream", 1, 0}, Family{"block", 2, 0}, Family{"packet", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The number in zelk-devsim's closing line "... N overruns, ...", or -1.
long overrunsReported(const std::string& errorPath) {
    const std::vector<uint8_t> text = testing_support::readFile(errorPath);
    const std::string all(text.begin(), text.end());
    const size_t at = all.rfind(" overruns");
    if (at == std::string::npos) return -1;
    size_t from = at;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(all[from - 1]))) --from;
    return from == at ? -1 : std::stol(all.substr(from, at - from));
}

TEST_F(SerialLinkE2E, AStreamFasterThanOneReadPerTickArrivesWholeAndInOrder) {
    // Seven channels at 4 ms/div: 25,000 samples per second each, 175 kB/s on the line,
    // more than 136 kB/s (4,095 bytes per 30 ms tick). Each channel counts up by one per
    // sample (codes 1 to 128), so a lost or misplaced sample shows as a step other than 1.
    testing_support::TempDir dir;
    std::vector<std::string> extra = {"--model", "Zelk-81"};
    for (int ch = 2; ch <= 8; ++ch) extra.insert(extra.end(), {"--signal", std::to_string(ch) + "=count:12500"});
    startDevice("stream", extra, dir.file("devsim.err"));
    app.Init(&handle, &msgDef, &g_record);
    g_record.ChannelCount = 8;
    g_record.ChannelShown[0] = 0;
    for (int c = 1; c < 8; ++c) g_record.ChannelShown[c] = -1;
    g_record.TimeSizeAdj = 26;
    ASSERT_TRUE(loop.runUntil(
        [] { return loadRelaxed(g_record.LinkKind) == 1 && loadRelaxed(g_record.StartupStage) == 1; }, 5000));
    zelk::waitForPortSearchThread();
    ASSERT_EQ(1, app.ConnectComPortC());
    // Samples are stored once the settings cycle is over and its last DTR pulse has ended.
    ASSERT_TRUE(loop.runUntil([] { return zelk::settingsCycleFinished() && !zelk::dtrPulseRunning(); }, 10000));
    ASSERT_TRUE(loop.runUntil([] { return g_record.PointComData[7] > 2000; }, 3000));
    uint32_t from[8] = {};
    for (int c = 1; c < 8; ++c) from[c] = g_record.PointComData[c];
    loop.runFor(3000);
    for (int c = 1; c < 8; ++c) {
        SCOPED_TRACE(testing::Message() << "CH" << c + 1);
        const uint32_t to = g_record.PointComData[c];
        ASSERT_GT(to - from[c], 50000u);  // three seconds' worth, give or take the ticks
        EXPECT_LE(std::max(to - from[c], g_record.PointComData[1] - from[1]) -
                      std::min(to - from[c], g_record.PointComData[1] - from[1]),
                  1u);
        uint32_t steps = 0;
        for (uint32_t p = from[c]; p + 1 < to; ++p) {
            const uint8_t a = g_record.Ring[c][p & kRingMask], b = g_record.Ring[c][(p + 1) & kRingMask];
            steps += (b - 1) == (a % 128);
        }
        EXPECT_EQ(to - from[c] - 1, steps) << "samples out of step";
    }
    EXPECT_EQ(0, g_record.BadReplies);
    EXPECT_EQ(0u, g_record.LinkInfo.InputOverruns);
    app.Exit();
    ASSERT_EQ(0, device.stop(SIGTERM, 3000));
    EXPECT_EQ(0, overrunsReported(dir.file("devsim.err")));
}

TEST_F(SerialLinkE2E, HungUpPortIsReopenedAndAcquiredAgain) {
    startDevice("stream", {"--hangup-after", "6000"});
    startLink();
    ASSERT_TRUE(samplesBeyond(300, 6000));
    // After the hang-up the port's state cannot be read: nothing is sent or received.
    uint32_t stalled = 0;
    ASSERT_TRUE(loop.runUntil(
        [&] {
            const uint32_t now = g_record.PointComData[0];
            loop.runFor(200);
            stalled = g_record.PointComData[0];
            return stalled == now;
        },
        5000));
    // Twelve seconds of silence, compressed: the watchdog is a few ticks from the reopen line.
    g_record.ClockConnectHardware = 105;
    ASSERT_TRUE(loop.runUntil([&] { return g_record.PointComData[0] > stalled + 300; }, 8000));
    EXPECT_GT(g_record.ClockConnectHardware, 400);
}

TEST_F(SerialLinkE2E, VanishedDeviceIsRetriedWithoutCrashingAndFoundAgain) {
    startDevice("packet");
    startLink();
    ASSERT_TRUE(samplesBeyond(300, 6000));
    device.stop();
    loop.runFor(100);  // whatever was still on its way
    const uint32_t last[2] = {g_record.PointComData[0], g_record.PointComData[1]};
    g_record.ClockConnectHardware = 99;
    loop.runFor(500);  // the reopen fails: the link leads nowhere now
    {
        std::lock_guard lock(zelk::g_serial.mutex);
        EXPECT_EQ(nullptr, zelk::g_serial.port);
    }
    // A device that is gone looks gone: the watchdog runs on down and nothing is stored.
    EXPECT_LT(g_record.ClockConnectHardware, 99);
    EXPECT_EQ(last[0], g_record.PointComData[0]);
    EXPECT_EQ(last[1], g_record.PointComData[1]);
    // The device comes back on the same COM port number; the next reopen, 3 s later, takes it.
    const uint32_t before = g_record.PointComData[0];
    startDevice("packet");
    ASSERT_TRUE(loop.runUntil([&] { return g_record.PointComData[0] > before + 300; }, 8000));
}

TEST_F(SerialLinkE2E, ADevicePluggedInAfterTheSearchWindowIsFoundAndAcquired) {
    // COM 7 is a path in a scratch directory that does not exist yet.
    testing_support::TempDir scratch("norvi-late");
    const std::string mapped = scratch.file("com7");
    ports.path = mapped;
    app.Init(&handle, &msgDef, &g_record);
    g_record.ChannelCount = 2;
    g_record.TimeSizeAdj = 28;
    zelk::waitForPortSearchThread();
    EXPECT_STREQ("ConnectCom ERR!", g_record.TraceText[3]);
    // The window's last 900 ms step comes next; the program then finishes its start-up.
    zelk::g_net.searchCountdown = 1;
    ASSERT_TRUE(loop.runUntil([] { return loadRelaxed(g_record.StartupStage) == 1; }, 2000));
    storeRelaxed(g_record.StartupStage, 3);

    // Plugged in: the simulator's pseudo-terminal appears at the mapped path, as a device
    // node appears in /dev.
    const auto watch = platform::SerialDeviceWatch::forPaths({mapped});
    ASSERT_TRUE(watch->watching());
    ASSERT_TRUE(device.start(ZELK_DEVSIM_PATH, {"--pty", "--family", "stream", "--model", "Zelk-21", "--signal",
                                                "1=square:50", "--signal", "2=sine:50"}));
    const auto pty = device.firstLine(3000);
    ASSERT_TRUE(pty.has_value());
    ASSERT_EQ(0, ::symlink(pty->c_str(), mapped.c_str()));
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
    EXPECT_TRUE(samplesBeyond(500, 8000)) << g_record.PointComData[0] << " " << g_record.PointComData[1];
    EXPECT_GT(g_record.GoodReplies, 0);
}
