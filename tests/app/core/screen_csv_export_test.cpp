// File > "Export CSV...": the file name asked through the dialog seam (a double here),
// its forced extension, the window of the current screen written as a CSV table, the
// replacement of an old file and the message box of a failure.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/core/picture_fixture.h"
#include "app/scripted_dialogs.h"
#include "core/commands/command_table.h"
#include "core/files/file_dialog.h"
#include "core/files/screen_csv_export.h"
#include "core/state/message_box.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

using core_testing::PictureTest;
using core_testing::readFile;
using core_testing::writeFile;
using namespace norvi;

namespace {


// Runs the CSV export as the menu does: the command asks the dialog double for a path, forces the
// extension and writes the window of the shown channels, which the tests read back from a
// temporary directory. SetUp fills the rings of two channels with known codes and installs the
// doubles for dialog and message box. Rings and doubles are shared program state, so TearDown
// clears and removes them before the base fixture ends. RecordedBoxes keeps every box as one
// string, so a test can compare the boxes or see that none appeared.
struct RecordedBoxes final : MessageBoxes {
    std::vector<std::string> shown;  // "caption|text"
    void show(const std::string& caption, const std::string& text) override { shown.push_back(caption + "|" + text); }
};

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The fixture's screen: CH1 at levels 4 to 7, CH2 at 100, 100, 0, 0, of 100 mV/div; 4 ms apart.
constexpr char kScreenCsv[] =
    "time (s),CH1 (V),CH2 (V)\r\n"
    "0,0.008,0.2\r\n"
    "0.004,0.01,0.2\r\n"
    "0.008,0.012,0\r\n"
    "0.012,0.014,0\r\n";

class ScreenCsvExportTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        setFileDialogs(&dialog);
        setMessageBoxes(&boxes);
        for (int c : {0, 1}) clearRing(c);
        g_drives.ChannelCount = 2;
        g_drives.ChannelShown[0] = g_drives.ChannelShown[1] = -1;
        g_drives.HeightExtent[0] = g_drives.HeightExtent[1] = 100;  // mV per division
        g_drives.DisplayVoltageMultiple = 1;
        g_drives.LevelScaleMask = 0;
        for (int c = 0; c < 8; ++c) g_settings.probeFactor[c] = 1;
        g_drives.RunFlags = -1;
        g_drives.TimeSizeAdj = g_drives.TimeSizeOnLock = 24;  // 1 ms per division
        g_drives.DipNumber[0] = 4;                             // 16 ms per screen: 4 ms per sample
        // The window ends just before this index. Four samples up to 104 are entries 100 to 103,
        // whose codes 6 to 9 are levels 4 to 7, or 8 to 14 mV at 2 mV per level.
        g_drives.WindowEnd[0] = 104;
        g_drives.WindowEnd[1] = 204;
        for (uint32_t k = 0; k < 8; ++k) g_drives.Ring[0][96 + k] = uint8_t(k + 2);  // levels 0..7 up to 104
        // Channel 1's window is 200 to 203: two entries of code 102 (level 100, 0.2 V), then two
        // of code 2 (level 0).
        fillRing(1, 196, 6, 102);
        fillRing(1, 202, 2, 2);
    }
    void TearDown() override {
        for (int c : {0, 1}) clearRing(c);
        setFileDialogs(nullptr);
        setMessageBoxes(nullptr);
        PictureTest::TearDown();
    }

    app_testing::AnsweringDialog dialog;
    RecordedBoxes boxes;
};

TEST_F(ScreenCsvExportTest, TheCommandWritesTheScreensWindowOldestFirst) {
    dialog.answer = dir.file("screen");
    ASSERT_TRUE(runCommand(kExportCsvCommand));
    // This is the name the dialog was offered, not the one it answered with.
    EXPECT_EQ(std::vector<std::string>{"Norvi.csv"}, dialog.asked);
    EXPECT_EQ(kScreenCsv, text(readFile(dir.file("screen.csv"))));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ScreenCsvExportTest, StoredDataViewedAtTwiceTheTimePerDivisionSpansTwiceTheSamples) {
    g_drives.RunFlags = 0;
    // TimeSizeAdj stays at 24, so the screen now covers 32 ms. Samples remain 4 ms apart, which
    // makes eight rows, entries 96 to 103 of the ring with levels 0 to 7.
    g_drives.TimeSizeOnLock = 25;  // 2 ms per division, captured at 1 ms
    // A channel that is not shown loses its column altogether.
    g_drives.ChannelShown[1] = 0;
    ASSERT_EQ(1, WriteScreenCsv(dir.file("stored.csv")));
    EXPECT_EQ("time (s),CH1 (V)\r\n"
              "0,0\r\n0.004,0.002\r\n0.008,0.004\r\n0.012,0.006\r\n"
              "0.016,0.008\r\n0.02,0.01\r\n0.024,0.012\r\n0.028,0.014\r\n",
              text(readFile(dir.file("stored.csv"))));
}

TEST_F(ScreenCsvExportTest, ThePathChosenAlwaysEndsInCsv) {
    struct Case {
        const char* typed;
        const char* written;
    };
    // An ending that is csv in other letter case is rewritten in lower case, while a different
    // ending such as .txt is kept and .csv put after it.
    for (const Case& k : {Case{"a", "a.csv"}, Case{"b.CSV", "b.csv"}, Case{"c.txt", "c.txt.csv"},
                          Case{"d.csv", "d.csv"}}) {
        dialog.answer = dir.file(k.typed);
        runCommand(kExportCsvCommand);
        EXPECT_FALSE(readFile(dir.file(k.written)).empty()) << k.typed;
    }
    EXPECT_EQ((std::vector<std::string>{"a.csv", "b.csv", "c.txt.csv", "d.csv"}), dir.files());
    EXPECT_EQ("x.csv", WithExtension("x.Csv", "csv"));
    EXPECT_EQ(".csv", WithExtension("", "csv"));
}

TEST_F(ScreenCsvExportTest, CancellingOrNoDialogWritesNothing) {
    // An empty answer stands for a cancelled dialog.
    dialog.answer = "";
    runCommand(kExportCsvCommand);
    // With no dialog installed there is no path, and the command ends without falling back to a
    // default name.
    setFileDialogs(nullptr);
    runCommand(kExportCsvCommand);
    EXPECT_TRUE(dir.files().empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ScreenCsvExportTest, AnOldFileIsReplacedWhole) {
    // The old file is far longer than the new table, so writing over it in place would leave a
    // tail of x behind.
    writeFile(dir.file("old.csv"), std::vector<uint8_t>(100000, 'x'));
    ::chmod(dir.file("old.csv").c_str(), 0600);
    dialog.answer = dir.file("old.csv");
    runCommand(kExportCsvCommand);
    EXPECT_EQ(kScreenCsv, text(readFile(dir.file("old.csv"))));
    struct stat st {};
    ASSERT_EQ(0, ::stat(dir.file("old.csv").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(std::vector<std::string>{"old.csv"}, dir.files());
}

TEST_F(ScreenCsvExportTest, AFileThatCannotBeWrittenShowsTheErrorBoxAndLeavesNothing) {
    dialog.answer = dir.file("missing/x");
    runCommand(kExportCsvCommand);
    // The box names the path with its forced extension, which is the file that was really tried.
    EXPECT_EQ(std::vector<std::string>{"NorviOscillograph|Error:" + dir.file("missing/x.csv") + "!"}, boxes.shown);
    EXPECT_TRUE(dir.files().empty());
}

}  // namespace
