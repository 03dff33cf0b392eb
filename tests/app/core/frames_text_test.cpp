// "Save frames": every recorded frame as a block in the layout of the screen data export,
// headed by its frame number; the save dialog and its outcomes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "app/scripted_dialogs.h"
#include "core/files/file_dialog.h"
#include "core/files/frames_text.h"
#include "core/lang/extension_hints.h"
#include "core/state/display_state.h"
#include "core/state/message_box.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

namespace {

using core_testing::CoreTest;
using core_testing::readFile;
using namespace norvi;

// A null hintText reads as an empty string here, because building a std::string from a null
// pointer is undefined.
std::string hint() { return g_display.hintText ? g_display.hintText : ""; }
// The bytes are copied one for one, so the expected texts must spell out every tab and "\r\n".
std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }


// Stands in for the real message boxes: each call is kept as "caption: text" in call order, so a
// case can compare the whole message.
struct RecordedBoxes final : MessageBoxes {
    std::vector<std::string> texts;
    void show(const std::string& caption, const std::string& t) override { texts.push_back(caption + ": " + t); }
};

class FramesText : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        T_ssDrives_& r = g_drives;
        // RunFlags 0 is the paused state. Channel 2 is hidden below, so its column must be missing
        // from the output, while both -1 and 1 count as shown.
        r.RunFlags = 0;
        r.ChannelCount = 3;
        r.ChannelShown[0] = -1;
        r.ChannelShown[1] = 0;
        r.ChannelShown[2] = 1;
        // Two rows per frame: the blocks run from -0000 to -0001.
        r.DipNumber[0] = 2;
        RecordedFrames& f = g_recordedFrames;
        f.capturedFrames = f.captureTarget = f.captureCounter = 2;
        // Frame 1: channel 1 (CH1) ends at 1000, channel 3 at 1, so its second row wraps to the ring's end.
        f.framePositions[0][1] = 1000;
        f.framePositions[2][1] = 1;
        // A frame position is one past its last sample. Row -0000 of CH1 therefore reads index
        // 1000 - 1 = 999 and row -0001 reads 998, while channel 3 reads 0 and then kRingMask.
        r.Ring[0][999] = 128;
        r.Ring[0][998] = 129;
        r.Ring[2][0] = 127;
        r.Ring[2][kRingMask] = 126;
        // The newest positions equal those of frame 1, so nothing has been written over its
        // samples yet.
        f.newestWritten[0] = 1000;
        f.newestWritten[2] = 1;
        // Frame 2 ends a ring's length back: other samples are where it was.
        f.framePositions[0][2] = 1000 - kRingSize;
        // Channel 3 of frame 2 is still intact, yet the frame is expected as "overwritten": one
        // lost channel is enough to drop the rows of the whole frame.
        f.framePositions[2][2] = 1;
        setFileDialogs(&dialog);
        setMessageBoxes(&boxes);
    }
    void TearDown() override {
        // The boxes are a member of this fixture, so the global pointer to them is cleared before
        // the fixture goes away.
        setMessageBoxes(nullptr);
        CoreTest::TearDown();
    }

    app_testing::AnsweringDialog dialog;
    RecordedBoxes boxes;
};

TEST_F(FramesText, EachFrameIsAScreenDataBlockUnderItsNumber) {
    const std::string path = dir.file("frames.txt");
    ASSERT_EQ(1, WriteFramesText(path));
    EXPECT_EQ("frame\t1\t\r\n"
              "     \tch1\tch3\t\r\n"
              "\r\n"
              "-0000\t128\t127\t\r\n"
              "-0001\t129\t126\t\r\n"
              "\r\n"
              "frame\t2\toverwritten\t\r\n"
              "\r\n",
              text(readFile(path)));
}

TEST_F(FramesText, ALongScreenIsWrittenWhole) {
    g_drives.DipNumber[0] = 5000;  // more rows than are built at a time
    g_recordedFrames.capturedFrames = 1;
    // With channel 3 hidden as well, a row has a single value column and a fixed length of 12
    // characters, which makes the total size computable.
    g_drives.ChannelShown[2] = 0;
    const std::string path = dir.file("long.txt");
    ASSERT_EQ(1, WriteFramesText(path));
    const std::string t = text(readFile(path));
    // Heading 10, header and empty line 10 + 4, 5000 rows of 8 + 4, the closing empty line 2.
    EXPECT_EQ(10u + 14u + 5000u * 12u + 2u, t.size());
    // The leading "\r\n" in the search proves that the rows on both sides of 4096 start on a line
    // of their own, with none merged or cut where the building is split.
    EXPECT_NE(std::string::npos, t.find("\r\n-4095\t"));
    EXPECT_NE(std::string::npos, t.find("\r\n-4096\t"));
    // The last 14 characters are one row of 12 and the closing empty line of 2. Samples never set
    // read as 0 and are padded to three digits.
    EXPECT_EQ("-4999\t000\t\r\n\r\n", t.substr(t.size() - 14));
}

// The command stops before the dialog and leaves a hint. WriteFramesText makes the same check
// itself and returns 0, so a direct caller is covered too.
TEST_F(FramesText, NoFramesAreSavedWithoutACompletedCapture) {
    g_recordedFrames.capturedFrames = 0;
    SaveFramesCommand();
    EXPECT_EQ(ExtensionHintText(ExtensionHint::NoFramesToSave), hint());
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(0, WriteFramesText(dir.file("x.txt")));
}

// The dialog is offered "Norvi.txt". In the answer, ".TXT" is recognised regardless of case and
// replaced, so the file is scope.txt and not scope.TXT.txt.
TEST_F(FramesText, TheChosenNameGetsTheTextExtension) {
    dialog.answer = dir.file("scope.TXT");
    SaveFramesCommand();
    EXPECT_EQ((std::vector<std::string>{"Norvi.txt"}), dialog.asked);
    EXPECT_EQ((std::vector<std::string>{"scope.txt"}), dir.files());
    EXPECT_EQ(ExtensionHintText(ExtensionHint::FramesTextSaved), hint());
    EXPECT_TRUE(boxes.texts.empty());
}

// The scripted answer is left unset, which stands for a cancelled dialog.
TEST_F(FramesText, ACancelledDialogWritesNothing) {
    SaveFramesCommand();
    EXPECT_EQ(1u, dialog.asked.size());
    EXPECT_TRUE(dir.files().empty());
}

// The directory "missing" does not exist, so the file cannot be created. The message names
// scope.txt because the extension is added before the write is tried.
TEST_F(FramesText, AFileThatCannotBeWrittenIsReported) {
    dialog.answer = dir.file("missing/scope");
    SaveFramesCommand();
    EXPECT_EQ((std::vector<std::string>{"NorviOscillograph: Error:" + dir.file("missing/scope.txt") + "!"}), boxes.texts);
}

// A different extension such as ".osc" is part of the name and stays, with ".txt" added after it.
// An empty name yields just the extension.
TEST(WithExtension, KeepsOrAddsTheExtensionInItsOwnCase) {
    EXPECT_EQ("a/data.txt", WithExtension("a/data", "txt"));
    EXPECT_EQ("a/data.txt", WithExtension("a/data.TXT", "txt"));
    EXPECT_EQ("a/data.osc.txt", WithExtension("a/data.osc", "txt"));
    EXPECT_EQ(".txt", WithExtension("", "txt"));
}

}  // namespace
