// End to end, in real time: norvi-capture against a simulated Zelk-21 (zelk-devsim on a
// pseudo-terminal of its own, a sine on CH1 and a square on CH2), reached through a
// symbolic link in the test's scratch directory that is removed before the simulator
// stops, so that a reopen can never reach another process's terminal. Every run is
// bounded; the simulator and the tool are stopped by their process ids.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "devsim/bridge_host.h"
#include "support/child_process.h"
#include "support/temp_files.h"

namespace {

using testing_support::ChildProcess;
using testing_support::readFile;
using testing_support::TempDir;

constexpr int kRunBoundMs = 60000;
constexpr uint32_t kRing = 8388608;

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Lines without their CR LF; every line must have one.
std::vector<std::string> lines(const std::string& csv) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < csv.size()) {
        const size_t end = csv.find("\r\n", from);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at byte " << from;
            break;
        }
        out.push_back(csv.substr(from, end - from));
        from = end + 2;
    }
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        out.push_back(line.substr(from, comma - from));
    out.push_back(line.substr(from));
    return out;
}

// units / 10^digits as the table writes it: no trailing zeros, no point for a whole number.
std::string decimal(uint64_t units, int digits) {
    uint64_t scale = 1;
    for (int d = 0; d < digits; ++d) scale *= 10;
    std::string out = std::to_string(units / scale);
    std::string fraction = std::to_string(scale + units % scale).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? out : out + "." + fraction;
}

int32_t intAt(const std::vector<uint8_t>& file, size_t offset) {
    int32_t v;
    std::memcpy(&v, file.data() + offset, 4);
    return v;
}

class CaptureEndToEnd : public ::testing::Test {
protected:
    void TearDown() override {
        // The link goes first, so that nothing reopens the terminal once the simulator has let it go.
        ::unlink(dir.file("dev0").c_str());
        device.stop();
    }

    void startDevice(std::vector<std::string> extra = {}, const std::string& ch1 = "1=sine:50") {
        std::vector<std::string> args = {"--pty", "--model", "Zelk-21", "--signal", ch1, "--signal", "2=square:20"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(device.start(ZELK_DEVSIM_PATH, args));
        const auto pty = device.firstLine(5000);
        ASSERT_TRUE(pty.has_value());
        ASSERT_EQ(0, ::symlink(pty->c_str(), dir.file("dev0").c_str()));
    }

    // The tool with the device as COM1 and the scratch directory as the program's; its exit status.
    int capture(std::vector<std::string> args, bool withDevice = true) {
        std::vector<std::string> all = {"--program-dir", dir.path()};
        if (withDevice) all.insert(all.end(), {"--port-map", "1=" + dir.file("dev0")});
        all.insert(all.end(), args.begin(), args.end());
        ChildProcess tool;
        if (!tool.start(NORVI_CAPTURE_PATH, all, dir.file("stderr.txt"))) return -1;
        const int status = tool.waitExit(kRunBoundMs);
        if (status < 0) tool.stop(SIGKILL);
        return status;
    }
    std::string errors() { return text(readFile(dir.file("stderr.txt"))); }

    TempDir dir{"norvi-capture-e2e"};
    ChildProcess device;
};

TEST_F(CaptureEndToEnd, SecondsOfTheStreamBecomeACaptureTheProgramOpensAndACsvOfTimeAndVolts) {
    startDevice();
    ASSERT_EQ(0, capture({"--timebase", "10ms", "--seconds", "2", "--out", dir.file("rec.osc"), "--csv",
                          dir.file("rec.csv")}))
        << errors();
    EXPECT_EQ("", errors());  // not a terminal: quiet

    // 10 ms per division, 1600 samples per 16 divisions: 100 us per sample.
    const std::vector<std::string> rows = lines(text(readFile(dir.file("rec.csv"))));
    ASSERT_GE(rows.size(), 15000u);
    EXPECT_LE(rows.size(), 30000u);
    EXPECT_EQ("time (s),CH1 (V),CH2 (V)", rows[0]);
    std::set<std::string> sine, square;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields(rows[i]);
        ASSERT_EQ(3u, f.size()) << rows[i];
        ASSERT_EQ(decimal(100 * (i - 1), 6), f[0]) << "row " << i;
        sine.insert(f[1]);
        square.insert(f[2]);
    }
    EXPECT_GE(sine.size(), 30u);
    EXPECT_LE(square.size(), 6u);

    // The capture file: current version, two rings, paused on the recording's end.
    const std::vector<uint8_t> osc = readFile(dir.file("rec.osc"));
    ASSERT_EQ(1399u + 2 * kRing + 4, osc.size());
    EXPECT_EQ(0x20101018, intAt(osc, 0));
    EXPECT_EQ(2, intAt(osc, 4));                    // H0: channels
    EXPECT_EQ(0, intAt(osc, 4 + 6 * 4) & 1);        // H6: RunFlags, paused
    EXPECT_EQ(0x20423132, intAt(osc, 4 + 15 * 4));  // H15: "2", "1", "B", " " of "Zelk-21B  "
    EXPECT_EQ(28, intAt(osc, 804));                 // S0: TimeSizeAdj
    EXPECT_EQ(0x73767376, intAt(osc, osc.size() - 4));

    // Opened with the link library's reader, its samples end with the recording's.
    ASSERT_EQ(0, capture({"--convert", dir.file("rec.osc"), "--csv", dir.file("conv.csv")}, false)) << errors();
    const std::vector<std::string> converted = lines(text(readFile(dir.file("conv.csv"))));
    ASSERT_GE(converted.size(), rows.size());
    EXPECT_EQ(rows[0], converted[0]);
    for (size_t k = 1; k <= 1000; ++k) {
        const std::vector<std::string> a = fields(rows[rows.size() - k]), b = fields(converted[converted.size() - k]);
        ASSERT_EQ(a[1] + "," + a[2], b[1] + "," + b[2]) << k << " rows before the end";
    }
}

// With the automatic trigger level: the channel's running mean, sent to the device. A
// frame is the window the program shows for each trigger step of the device.
TEST_F(CaptureEndToEnd, TriggeredFramesCarryTheirNumberAndStartTheirTimeAtZero) {
    startDevice({}, "1=sine:500");
    ASSERT_EQ(0, capture({"--timebase", "1ms", "--trigger", "1", "--frames", "3", "--csv", dir.file("frames.csv")}))
        << errors();
    const std::vector<std::string> rows = lines(text(readFile(dir.file("frames.csv"))));
    ASSERT_EQ(1u + 3 * 1600, rows.size());
    EXPECT_EQ("frame,time (s),CH1 (V),CH2 (V)", rows[0]);
    std::set<std::string> sine[3];
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = fields(rows[i]);
        const size_t frame = (i - 1) / 1600, sample = (i - 1) % 1600;
        ASSERT_EQ(std::to_string(frame + 1), f[0]) << "row " << i;
        ASSERT_EQ(decimal(10 * sample, 6), f[1]) << "row " << i;  // 1 ms per division: 10 us per sample
        sine[frame].insert(f[2]);
    }
    for (const std::set<std::string>& values : sine) EXPECT_GE(values.size(), 30u);  // eight periods each
}

TEST_F(CaptureEndToEnd, AnEmptyPortMapFindsNoDevice) {
    EXPECT_EQ(1, capture({"--search-seconds", "1", "--seconds", "1", "--csv", dir.file("none.csv")}, false));
    EXPECT_NE(std::string::npos, errors().find("norvi-capture: no device found")) << errors();
    EXPECT_EQ(std::vector<std::string>{"stderr.txt"}, dir.files());
}

TEST_F(CaptureEndToEnd, ABadOptionEndsAtOnceWithStatus2) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--seconds", "1"}, {"--timebase", "3ms", "--seconds", "1", "--csv", "x.csv"}}) {
        EXPECT_EQ(2, capture(args, false)) << args[0];
        EXPECT_EQ(0u, errors().find("norvi-capture: ")) << errors();
        EXPECT_NE(std::string::npos, errors().find("--help")) << errors();
    }
}

TEST_F(CaptureEndToEnd, AVoltsStepTheDeviceLacksIsABadOptionAndWritesNothing) {
    startDevice();
    EXPECT_EQ(2, capture({"--volts", "1=300mV", "--seconds", "1", "--csv", dir.file("x.csv")}));
    EXPECT_NE(std::string::npos, errors().find("CH1 takes 2mV to 100mV per division")) << errors();
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.csv")));
}

TEST_F(CaptureEndToEnd, ADeviceThatFallsSilentIsLostAndTheFilesHoldWhatCameBefore) {
    startDevice({"--stall-after", "9000"});
    EXPECT_EQ(3, capture({"--timebase", "10ms", "--seconds", "60", "--csv", dir.file("lost.csv")})) << errors();
    EXPECT_NE(std::string::npos, errors().find("norvi-capture: device lost")) << errors();
    const std::vector<std::string> rows = lines(text(readFile(dir.file("lost.csv"))));
    ASSERT_GE(rows.size(), 2u) << errors();
    EXPECT_EQ("time (s),CH1 (V),CH2 (V)", rows[0]);
}

// A bridge on a loopback address of this process's own, found by discovery as the program finds it.
class BridgeEndToEnd : public CaptureEndToEnd {
protected:
    void startBridge() {
        ASSERT_TRUE(device.start(ZELK_DEVSIM_PATH, {"--bridge", "--bind", bridge, "--model", "Zelk-21", "--signal",
                                                    "1=sine:50"}));
        ASSERT_TRUE(device.firstLine(5000).has_value());
    }
    const std::string bridge = bridgehost::dotted(bridgehost::loopback(2));
    const std::string local = bridgehost::dotted(bridgehost::loopback(1));
};

TEST_F(BridgeEndToEnd, ABridgeFoundByDiscoveryIsRecordedLikeASerialPort) {
    startBridge();
    ASSERT_EQ(0, capture({"--net-broadcast", bridge, "--net-local", local, "--timebase", "10ms", "--seconds", "1",
                          "--csv", dir.file("bridge.csv")},
                         false))
        << errors();
    const std::vector<std::string> rows = lines(text(readFile(dir.file("bridge.csv"))));
    ASSERT_GE(rows.size(), 5000u);
    EXPECT_EQ("time (s),CH1 (V),CH2 (V)", rows[0]);
    EXPECT_EQ("0.0001", fields(rows[2])[0]);
}

TEST_F(BridgeEndToEnd, WithAPortGivenABridgeIsRefused) {
    startBridge();
    EXPECT_EQ(1, capture({"--port", "1", "--net-broadcast", bridge, "--net-local", local, "--search-seconds", "3",
                          "--seconds", "1", "--csv", dir.file("bridge.csv")},
                         false))
        << errors();
    EXPECT_NE(std::string::npos, errors().find("nothing answered on COM1")) << errors();
}

}  // namespace
