// End to end, in real time: the program against a simulated two-channel device on a
// pseudo-terminal (zelk-devsim, a sine on CH1 and a square on CH2), off-screen, until it
// quits and writes a screenshot of its window. The picture in the screenshot holds both
// traces where their samples put them. Bounded: the program quits after 8 seconds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/gui_fixture.h"
#include "support/child_process.h"

namespace {

using gui_testing::TempDir;

constexpr QRgb kCh1 = qRgb(255, 0, 255);
constexpr QRgb kCh2 = qRgb(0, 255, 255);
constexpr QRgb kGrid = qRgb(60, 60, 60);
constexpr int kQuitAfterSeconds = 8;
constexpr int kExitBoundMs = 40000;

// An environment variable set for the programs started while it lives, then put back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The screenshot's row where the picture starts: its top grid line runs across it.
int pictureTop(const QImage& shot) {
    for (int y = 0; y < shot.height(); ++y) {
        int grid = 0;
        for (int x = 0; x < std::min(shot.width(), 801); ++x) grid += shot.pixel(x, y) == kGrid;
        if (grid >= 600) return y;
    }
    return -1;
}

struct Span {
    int lowest = 1000, highest = -1, pixels = 0;
    void add(int y) {
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        ++pixels;
    }
};

TEST(PictureEndToEnd, TheTracesOfASimulatedDeviceLieWhereTheirSignalsPutThem) {
    TempDir dir;
    testing_support::ChildProcess device;
    ASSERT_TRUE(device.start(ZELK_DEVSIM_PATH, {"--pty", "--link", device.privatePath("com1"), "--family", "stream",
                                                "--model", "Zelk-21", "--signal", "1=sine:2:150", "--signal",
                                                "2=square:5:75"}));
    const auto pty = device.firstLine(5000);
    ASSERT_TRUE(pty.has_value());
    gui_testing::writeFile(dir.file("screen.json"),
                           [] {
                               const std::string json =
                                   R"({"screens":[{"name":"e2e","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]})";
                               return std::vector<uint8_t>(json.begin(), json.end());
                           }());
    ASSERT_EQ(0, ::mkdir(dir.file("program").c_str(), 0700));
    const std::string shotPath = dir.file("shot.png");
    // Qt's own worker threads synchronise inside Qt, which a ThreadSanitizer build of the
    // program cannot see: races reported within Qt's libraries are not the program's.
    const char* tsanOptions = std::getenv("TSAN_OPTIONS");
    {
        // A screen large enough for the window's fit to a picture of 801 x 501.
        const ScopedEnvironment screen("QT_QPA_PLATFORM", "offscreen:configfile=" + dir.file("screen.json"));
        const ScopedEnvironment tsan("TSAN_OPTIONS", std::string(tsanOptions ? tsanOptions : "") +
                                                         " suppressions=" QT_RACES_SUPPRESSIONS);
        testing_support::ChildProcess program;
        ASSERT_TRUE(program.start(NORVI_PROGRAM_PATH, {"--port-map", "1=" + *pty, "--net-broadcast", "127.0.0.1",
                                                       "--net-local", "127.0.0.1", "--program-dir", dir.file("program"),
                                                       "--screenshot", shotPath, "--quit-after",
                                                       std::to_string(kQuitAfterSeconds)}));
        ASSERT_EQ(0, program.waitExit(kExitBoundMs));
    }

    const QImage shot(QString::fromStdString(shotPath));
    ASSERT_FALSE(shot.isNull());
    const int top = pictureTop(shot);
    ASSERT_GE(top, 0);
    ASSERT_EQ(kGrid, shot.pixel(300, top + 310));  // a grid column where the picture says

    // The newest half-second, right of the start-up emblem and clear of line 2 at 750.
    Span sine, square;
    for (int x = 530; x < 790; ++x) {
        if (x % 50 == 0) continue;
        for (int y = 0; y <= 500; ++y) {
            const QRgb p = shot.pixel(x, top + y);
            if (p == kCh1) sine.add(y);
            if (p == kCh2) square.add(y);
        }
    }
    // One pixel per level: level v is drawn at y = 2 x (250 - offset) - v, and 0 V is
    // level 0, so it lies on the zero line at y = 500 - 2 x 125 = 250 with its marker.
    // 100 mV per division of 50 levels: the sine of 150 mV rises 75 levels above the zero
    // line; below 0 V the device clips at code 0 (level -1, y = 251). The square of 75 mV
    // sits 37.5 levels above the line (rounded to 38) and at the clip.
    constexpr int kZeroLine = 250;
    EXPECT_GT(sine.pixels, 200);
    EXPECT_NEAR(kZeroLine - 75, sine.lowest, 3);
    EXPECT_EQ(kZeroLine + 1, sine.highest);
    EXPECT_GT(square.pixels, 300);
    EXPECT_NEAR(kZeroLine - 38, square.lowest, 1);
    EXPECT_EQ(kZeroLine + 1, square.highest);
    // The square spends its time at its two levels: most of its pixels lie on them.
    int onLevels = 0;
    for (int x = 530; x < 790; ++x)
        for (int y : {square.lowest, square.lowest + 1, square.highest - 1, square.highest})
            onLevels += shot.pixel(x, top + y) == kCh2;
    EXPECT_GT(onLevels, 200);
}

}  // namespace
