// The hourly auto-save on the virtual clock: the model capture file every hour, the
// time-stamped file every twelfth hour, marks that a switch-off does not reset, the switch
// with its tick and hint, and a failure shown in the hint pane.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/files_fixture.h"
#include "core/commands/command_table.h"
#include "core/commands/file_commands.h"
#include "core/control/main_tick.h"
#include "core/files/capture_documents.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "platform/clock.h"

using core_testing::FilesTest;
using namespace norvi;

namespace {

constexpr uint32_t kMinute = 60'000;
constexpr uint32_t kHour = 60 * kMinute;

class AutoSave : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        modelName = "Zelk-81A";
        start_ = platform::tickCount();
    }
    // Runs step once a minute until `until` past the start, noting when each file was written.
    template <class Step>
    void runFor(uint32_t until, Step step) {
        while (elapsed() <= until) {
            const size_t before = captures.written.size();
            step();
            if (captures.written.size() > before) at.push_back(elapsed());
            core_testing::linkLoop().clock().advance(kMinute);
        }
    }
    void runAutoSaveFor(uint32_t until) { runFor(until, [] { AutoSaveStep(); }); }
    uint32_t elapsed() const { return platform::tickCount() - start_; }

    std::vector<uint32_t> at;  // when each file was written, since the start

private:
    uint32_t start_ = 0;
};

TEST_F(AutoSave, HoursOneToElevenWriteTheModelFileAndTheTwelfthTheTimeStampedOne) {
    runAutoSaveFor(25 * kHour);
    std::vector<uint32_t> hours;
    for (uint32_t h = 1; h <= 25; ++h) hours.push_back(h * kHour);
    EXPECT_EQ(hours, at);
    const std::string model = dir.file("Zelk-81A.osc");
    const std::string stamped = dir.file("Zelk-81A202403031405.osc");  // the local time 2024-03-03 14:05
    ASSERT_EQ(25u, captures.written.size());
    for (size_t i = 0; i < captures.written.size(); ++i) {
        const bool twelfth = (i + 1) % 12 == 0;
        EXPECT_EQ(twelfth ? stamped : model, captures.written[i]) << "hour " << i + 1;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(AutoSave, ALocalTimeThatIsNotTwelveCharactersLongLeavesTheModelFile) {
    clock.time.tm_year = 10000 - 1900;  // "%Y" has five digits
    runAutoSaveFor(12 * kHour);
    ASSERT_EQ(12u, captures.written.size());
    EXPECT_EQ(dir.file("Zelk-81A.osc"), captures.written.back());
}

TEST_F(AutoSave, TheMainTickSavesOnlyWhileTheSwitchIsOnAndTheMarksAreNeverReset) {
    g_settings.autoSave = 1;
    runFor(30 * kMinute, [] { MainTick(); });  // the first step takes the marks
    g_settings.autoSave = 0;
    runFor(3 * kHour, [] { MainTick(); });
    EXPECT_TRUE(captures.written.empty());
    g_settings.autoSave = 1;  // more than an hour since the mark: saves at once
    runFor(4 * kHour + 30 * kMinute, [] { MainTick(); });
    EXPECT_EQ((std::vector<uint32_t>{3 * kHour + kMinute, 4 * kHour + kMinute}), at);
}

TEST_F(AutoSave, TheSwitchFlipsBitZeroWithItsHintAndTick) {
    g_settings.autoSave = 0x0A0B0C0C;
    ASSERT_TRUE(runCommand(32772));
    EXPECT_EQ(0x0A0B0C0D, g_settings.autoSave);
    EXPECT_EQ(TextEntry(46), g_display.hintText);
    EXPECT_STREQ("1 hour automatically save data to file  Norvi.OSC ", g_display.hintText);
    EXPECT_EQ(kCommandEnabled | kCommandTicked, commandState(32772));
    runCommand(32772);
    EXPECT_EQ(0x0A0B0C0C, g_settings.autoSave);
    EXPECT_EQ(kCommandEnabled, commandState(32772));
}

TEST_F(AutoSave, AFailureShowsInTheHintPaneWithThePathAndTheReason) {
    deviceReady = 1;
    captures.writeSucceeds = false;
    captures.writeError = ENOSPC;
    runAutoSaveFor(kHour);
    const std::string expected = "Auto save failed: " + dir.file("Zelk-81A.osc") + ": " + std::strerror(ENOSPC);
    ASSERT_NE(nullptr, g_display.hintText);
    EXPECT_EQ(expected, g_display.hintText);
    EXPECT_TRUE(boxes.shown.empty());  // never a box: the program goes on recording

    // The next failure is a new hint for the pane, even with the same text.
    const char* first = g_display.hintText;
    runAutoSaveFor(2 * kHour);
    EXPECT_NE(first, g_display.hintText);
    EXPECT_EQ(expected, g_display.hintText);

    deviceReady = 0;
    captures.writeError = 0;  // the library writes nothing before a device is identified
    runAutoSaveFor(3 * kHour);
    EXPECT_EQ("Auto save failed: " + dir.file("Zelk-81A.osc") + ": no device has been identified",
              std::string(g_display.hintText));
}

}  // namespace
