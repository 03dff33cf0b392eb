// The screen data text export: the bytes of the text worked out by hand (header, rows,
// TABs, CR LF, newest row first, the ring wrapping), the command with its dialog, hint
// and error, and a failed write that keeps the old file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/files_fixture.h"
#include "core/files/text_export.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "support/file_size_limit.h"

using core_testing::FilesTest;
using core_testing::readFile;
using core_testing::writeFile;
using namespace norvi;

namespace {

// Starts each test with no channel shown and no rows asked for, so a test sets only the channels,
// row count and window ends it is about. Samples go straight into the shared ring, which outlives
// the test, and TearDown clears them again.
class TextExport : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        for (int c = 0; c < 8; ++c) g_drives.ChannelShown[c] = 0;
        g_drives.DipNumber[0] = 0;
    }
    void TearDown() override {
        // Takes apart the key packed by sample(): the channel above bit 24, the ring index below.
        // Zeroing just the touched entries avoids clearing all 8,388,608 of each channel after
        // every test.
        for (uint32_t i : touched_) g_drives.Ring[i >> 24][i & kRingMask] = 0;
        FilesTest::TearDown();
    }
    // Every ring write of these tests goes through here, because an entry set directly would stay
    // behind for the next test. The index has to lie inside the ring; it is used unmasked.
    void sample(int channel, uint32_t index, uint8_t code) {
        g_drives.Ring[channel][index] = code;
        touched_.push_back(uint32_t(channel) << 24 | index);
    }
    static std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

private:
    std::vector<uint32_t> touched_;
};

// The window end is exclusive: with an end of 1000 the newest sample is at 999. Channel 2 ends at
// 8388608 + 51, which wraps to 51, so its rows come from 50 and 49. DipNumber[0] gives the row
// count for both channels.
TEST_F(TextExport, TwoShownChannelsTwoRowsNewestFirst) {
    g_drives.ChannelShown[0] = 1;
    g_drives.ChannelShown[1] = 2;  // bit 0 clear: not shown
    g_drives.ChannelShown[2] = 3;
    g_drives.DipNumber[0] = 2;
    g_drives.WindowEnd[0] = 1000;
    g_drives.WindowEnd[2] = 8388608 + 51;  // a position past one turn of the ring
    sample(0, 999, 128);
    sample(0, 998, 129);
    sample(2, 50, 127);
    sample(2, 49, 126);
    EXPECT_EQ("     \tch1\tch3\t\r\n"
              "\r\n"
              "-0000\t128\t127\t\r\n"
              "-0001\t129\t126\t\r\n",
              ScreenText(g_drives));
}

TEST_F(TextExport, NoChannelShownGivesRowNumbersOnly) {
    g_drives.DipNumber[0] = 3;
    EXPECT_EQ("     \t\r\n\r\n-0000\t\r\n-0001\t\r\n-0002\t\r\n", ScreenText(g_drives));
}

TEST_F(TextExport, DipNumberZeroOrBelowGivesTheHeaderAndTheEmptyLine) {
    g_drives.ChannelShown[7] = 1;
    for (int32_t dip : {0, -5}) {
        g_drives.DipNumber[0] = dip;
        EXPECT_EQ("     \tch8\t\r\n\r\n", ScreenText(g_drives)) << dip;
    }
}

// The first index read is 0 - 1, which has to wrap to 8388607 and not run below the ring. The
// codes 7 and 40 also show the padding to three digits.
TEST_F(TextExport, AWindowEndOfZeroReadsTheLastRingIndexFirst) {
    g_drives.ChannelShown[1] = 1;
    g_drives.DipNumber[0] = 3;
    g_drives.WindowEnd[1] = 0;
    sample(1, 8388607, 7);
    sample(1, 8388606, 255);
    sample(1, 8388605, 40);
    EXPECT_EQ("     \tch2\t\r\n\r\n-0000\t007\t\r\n-0001\t255\t\r\n-0002\t040\t\r\n", ScreenText(g_drives));
}

TEST_F(TextExport, RowsFromTenThousandOnHaveFiveDigits) {
    g_drives.ChannelShown[0] = 1;
    g_drives.DipNumber[0] = 10001;
    g_drives.WindowEnd[0] = 20000;
    // Row r reads WindowEnd - r - 1. Only the last two rows, 9999 and 10000, get samples, as only
    // they are compared as text; the rows before them are covered by the total length.
    sample(0, 20000 - 9999 - 1, 1);
    sample(0, 20000 - 10000 - 1, 2);
    const std::string text = ScreenText(g_drives);
    const std::string tail = "-9999\t001\t\r\n-10000\t002\t\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    EXPECT_EQ(10u + 4 + 10000 * 12 + 13, text.size());  // 10 + 4s, (8 + 4s) a row, one row a digit longer
}

TEST_F(TextExport, TheCommandAsksForATextFileSetsItsHintAndReplacesTheFile) {
    g_drives.ChannelShown[0] = 1;
    g_drives.DipNumber[0] = 1;
    g_drives.WindowEnd[0] = 1;
    sample(0, 0, 200);
    writeFile(dir.file("screen.txt"), std::vector<uint8_t>(5000, 'x'));  // longer than the new text
    // The upper-case extension in the answer still leads to screen.txt, and the directory listing
    // below proves that no second file appears beside it.
    dialogs.answer(dir.file("screen.TXT"));
    SaveScreenData();
    ASSERT_EQ(1u, dialogs.asked.size());
    EXPECT_FALSE(dialogs.asked[0].open);
    EXPECT_EQ("Norvi", dialogs.asked[0].defaultName);
    EXPECT_EQ((std::vector<std::string>{"txt Files(*.txt)"}), dialogs.asked[0].filters);
    EXPECT_STREQ("Save the screen data to a file *. TXT ", g_display.hintText);
    // The old file held 5,000 bytes, so an exact match also shows that nothing of it is left after
    // the shorter text.
    EXPECT_EQ(bytes("     \tch1\t\r\n\r\n-0000\t200\t\r\n"), readFile(dir.file("screen.txt")));
    EXPECT_EQ((std::vector<std::string>{"screen.txt"}), dir.files());
    EXPECT_TRUE(boxes.shown.empty());
}

// The hint belongs to a save that goes ahead, so cancelling must leave the earlier one standing.
TEST_F(TextExport, ACancelledDialogWritesNothingAndKeepsTheHint) {
    g_display.hintText = "before";
    dialogs.cancel();
    SaveScreenData();
    EXPECT_STREQ("before", g_display.hintText);
    EXPECT_TRUE(dir.files().empty());
}

TEST_F(TextExport, AFailedWriteShowsTheErrorAndKeepsTheOldFileByteForByte) {
    g_drives.ChannelShown[0] = 1;
    g_drives.DipNumber[0] = 100;  // 1,214 bytes
    const std::vector<uint8_t> old = bytes("the old export\r\n");
    writeFile(dir.file("keep.txt"), old);
    dialogs.answer(dir.file("keep"));
    {
        // The text needs 14 + 100 * 12 = 1,214 bytes, so a limit of 100 makes the write fail. The
        // inner block confines the limit to the save.
        const testing_support::FileSizeLimit limit(100);
        SaveScreenData();
    }
    EXPECT_EQ(std::vector<core_testing::ShownBox>{fileError(dir.file("keep.txt"))}, boxes.shown);
    EXPECT_EQ(old, readFile(dir.file("keep.txt")));
    // Nothing half-written may stay beside the old file, and the name answered without an
    // extension has become keep.txt.
    EXPECT_EQ((std::vector<std::string>{"keep.txt"}), dir.files());
}

}  // namespace
