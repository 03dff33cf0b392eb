// Capture documents: Save, Save As and Open with their dialog and "Error:%s!" messages,
// the current file name, the network search an Open ends, a capture of another model, the
// recent-file list, and the capture named on the command line.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/files_fixture.h"
#include "common/relaxed.h"
#include "core/device/model_setup.h"
#include "core/files/capture_documents.h"
#include "core/files/recent_files.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/model_globals.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

using core_testing::FilesTest;
using core_testing::readFile;
using core_testing::ShownBox;
using core_testing::writeFile;
using namespace norvi;

namespace {

class CaptureDocuments : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // The stage matters to two commands: at 0, FileOpen first ends the network search, and at
        // 0 or 1, OpenRequestedCapture leaves its request waiting. Tests about those stages store
        // their own value.
        storeRelaxed(g_drives.StartupStage, 3);  // started up, as when the operator uses the menus
    }
    // Builds the complete list of expected messages in order, so comparing it with boxes.shown
    // also catches a message too many.
    std::vector<ShownBox> errorsFor(std::initializer_list<std::string> paths) {
        std::vector<ShownBox> expected;
        for (const std::string& path : paths) expected.push_back(fileError(path));
        return expected;
    }
};

TEST_F(CaptureDocuments, SaveRightAfterStartAsksThenReusesTheNameAndAFailedSaveAsksAgain) {
    dialogs.answer(dir.file("run"));
    FileSave();
    ASSERT_EQ(1u, dialogs.asked.size());
    EXPECT_FALSE(dialogs.asked[0].open);
    EXPECT_EQ("Norvi", dialogs.asked[0].defaultName);
    EXPECT_EQ((std::vector<std::string>{"osc"}), dialogs.asked[0].extensions);

    FileSave();  // writes to the same file without asking
    EXPECT_EQ(1u, dialogs.asked.size());
    // The answer "run" came without an extension, and the command made it run.osc. Two entries
    // show that the second save really wrote instead of just returning quietly.
    EXPECT_EQ((std::vector<std::string>{dir.file("run.osc"), dir.file("run.osc")}), captures.written);
    EXPECT_TRUE(boxes.shown.empty());

    captures.writeSucceeds = false;
    FileSave();  // fails: the error, and the name is forgotten
    // The failing call reports the error but does not open a dialog itself; only the next FileSave
    // asks for a new name.
    EXPECT_EQ(errorsFor({dir.file("run.osc")}), boxes.shown);
    EXPECT_EQ(1u, dialogs.asked.size());

    captures.writeSucceeds = true;
    // An extension in capitals is recognised and normalised: other.OSC becomes other.osc, not
    // other.OSC.osc.
    dialogs.answer(dir.file("other.OSC"));
    FileSave();  // asks again
    EXPECT_EQ(2u, dialogs.asked.size());
    EXPECT_EQ(dir.file("other.osc"), captures.written.back());
    FileSave();
    EXPECT_EQ(2u, dialogs.asked.size());
    EXPECT_EQ(dir.file("other.osc"), captures.written.back());
}

TEST_F(CaptureDocuments, AFailedSaveAsShowsTheErrorAndGivesNoName) {
    captures.writeSucceeds = false;
    dialogs.answer(dir.file("a"));
    FileSaveAs();
    EXPECT_EQ(errorsFor({dir.file("a.osc")}), boxes.shown);
    // The name must not be taken over before the write has succeeded, otherwise the next FileSave
    // would silently go to a.osc.
    EXPECT_FALSE(g_documents.currentFileValid);
    captures.writeSucceeds = true;
    dialogs.answer(dir.file("b"));
    FileSave();  // still without a name: asks
    EXPECT_EQ(2u, dialogs.asked.size());
    EXPECT_EQ(dir.file("b.osc"), g_documents.currentFileName);
}

TEST_F(CaptureDocuments, ACancelledDialogWritesAndOpensNothing) {
    // One cancel is queued per command because each of the three opens exactly one dialog.
    // FileSave belongs here too, since without a current name it has to ask.
    dialogs.cancel();
    FileSaveAs();
    dialogs.cancel();
    FileSave();
    dialogs.cancel();
    FileOpen();
    EXPECT_EQ(3u, dialogs.asked.size());
    EXPECT_TRUE(captures.written.empty());
    EXPECT_TRUE(captures.read.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(RecentFiles().empty());
}

TEST_F(CaptureDocuments, OpenAsksForACaptureAndLeavesTheCurrentNameAlone) {
    dialogs.answer(dir.file("saved"));
    FileSaveAs();
    dialogs.answer(dir.file("opened.osc"));
    FileOpen();
    ASSERT_EQ(2u, dialogs.asked.size());
    EXPECT_TRUE(dialogs.asked[1].open);
    EXPECT_EQ("Norvi", dialogs.asked[1].defaultName);
    EXPECT_EQ((std::vector<std::string>{"osc Files(*.osc)"}), dialogs.asked[1].filters);
    EXPECT_EQ((std::vector<std::string>{dir.file("opened.osc")}), captures.read);
    // Had the open replaced the current name, this save would overwrite opened.osc. It has to go
    // to saved.osc, the last name given by a save.
    FileSave();
    EXPECT_EQ(dir.file("saved.osc"), captures.written.back());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CaptureDocuments, AnOpenThatFailsOrReadsOnlyPartShowsTheError) {
    struct Case { int32_t result; bool complete; bool opened; };
    // The open counts as successful only when the call returns 1 and the read was complete. The
    // row {1, false} is the partial read: the call reports success, yet the error must still
    // appear.
    const Case cases[] = {{0, false, false}, {1, false, false}, {0, true, false}, {1, true, true}};
    for (const Case& c : cases) {
        boxes.shown.clear();
        captures.readResult = c.result;
        captures.readSucceeds = c.complete;
        dialogs.answer(dir.file("x.osc"));
        FileOpen();
        EXPECT_EQ(c.opened ? std::vector<ShownBox>{} : errorsFor({dir.file("x.osc")}), boxes.shown)
            << c.result << " " << c.complete;
    }
}

TEST_F(CaptureDocuments, AnOpenDuringTheStartUpSearchEndsTheNetworkSearchFirst) {
    struct Case { uint8_t stage; int deInits; };
    // Only stage 0 has a search to end, so it expects one deInit and the later stages none. The
    // counter is cleared in each round, which makes the expected number that of a single open.
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{2, 0}, Case{3, 0}}) {
        captures.deInits = 0;
        storeRelaxed(g_drives.StartupStage, c.stage);
        dialogs.cancel();
        FileOpen();  // before the dialog, whatever the operator then chooses
        EXPECT_EQ(c.deInits, captures.deInits) << int(c.stage);
    }
}

TEST_F(CaptureDocuments, ACaptureOfAnotherModelAppliesItsTablesButKeepsTheSettingsFileName) {
    // A Zelk-81 is connected; its own settings file says line width 3.
    modelName = "Zelk-81A";
    // The device name arrives padded with blanks, while the settings file is saved under the bare
    // "Zelk-81A".
    ApplyModel("Zelk-81A  ");
    // Pins the starting limit at 100000, so that the 1000 checked after the open can only come
    // from the other model's tables.
    ASSERT_EQ(100000, g_model.maxMultiple);
    // The two settings files are given different widths, 3 and 2, and g_settings is left at 2.
    // Reading 3 after the open therefore proves that the Zelk-81A file was loaded again, not the
    // Zelk-43B one.
    g_settings.lineWidth = 3;
    ASSERT_EQ(1, SaveModelSettings("Zelk-81A"));
    g_settings.lineWidth = 2;
    ASSERT_EQ(1, SaveModelSettings("Zelk-43B"));

    captures.deviceNameInFile = "Zelk-43B  ";
    dialogs.answer(dir.file("from43b.osc"));
    FileOpen();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(1000, g_model.maxMultiple);  // the Zelk-43B's limits and tables
    EXPECT_EQ(250, g_model.offsetMax);
    EXPECT_EQ(1, g_display.voltsIndexed);
    EXPECT_EQ("Zelk-81A", modelName);
    EXPECT_EQ(3, g_settings.lineWidth);  // reloaded from the Zelk-81's file
}

// The real link library, before any device was identified: a capture file (one channel)
// names its model, which the open then applies.
TEST_F(CaptureDocuments, WithTheLinkLibraryACaptureNamesTheModelBeforeAnyDeviceIsIdentified) {
    setLinkCalls(nullptr);
    // The file is a 1399-byte head, one ring of 8388608 bytes (2^23) for the single channel, and a
    // 4-byte end mark: 8390011 bytes in all.
    const size_t rings = 1399, ring = 8388608;
    std::vector<uint8_t> file(rings + ring + 4, 0);
    // Copies with memcpy because the end mark lies at offset 8390007, which is not aligned for a
    // uint32_t.
    auto put = [&](size_t at, uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
    put(0, 0x20101018);                                            // magic
    // Head words follow the 4-byte magic, so H n lies at 4 + 4n: H 0 at offset 4 and H 15 at
    // offset 64.
    put(4 + 4 * 0, 1);                                             // H 0: one channel
    // Packed with the first character in the lowest byte, so a little-endian machine stores "43B
    // ". The word holds no "Zelk-", yet DeviceName must begin with "Zelk-43B" after the open.
    put(4 + 4 * 15, '4' | '3' << 8 | 'B' << 16 | uint32_t(' ') << 24);  // H 15: Zelk-43B
    put(rings + ring, 0x73767376);                                 // "vsvs"
    file[rings + 5] = 0x77;                                        // a sample of CH1
    core_testing::writeFile(dir.file("43b.osc"), file);

    EXPECT_EQ(1, OpenCapture(dir.file("43b.osc")));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(0x77, g_drives.Ring[0][5]);
    EXPECT_EQ(0, std::strncmp("Zelk-43B", g_drives.DeviceName, 8));
    EXPECT_EQ(1000, g_model.maxMultiple);
    // The model's limits are applied, but the name the program goes by stays as it was, just as
    // with a connected device.
    EXPECT_EQ("Norvi", modelName);

    // Changing a single byte of the magic is enough for the file to be refused; everything else in
    // it is still valid.
    file[0] = 0;  // not a capture file
    core_testing::writeFile(dir.file("bad.osc"), file);
    EXPECT_EQ(0, OpenCapture(dir.file("bad.osc")));
    EXPECT_EQ(errorsFor({dir.file("bad.osc")}), boxes.shown);
    std::memset(g_drives.Ring[0], 0, sizeof g_drives.Ring[0]);  // the rings are not put back between tests
}

TEST_F(CaptureDocuments, WithTheLinkLibraryASaveBeforeAnyDeviceIsIdentifiedFailsAndKeepsTheFile) {
    setLinkCalls(nullptr);
    // These bytes must survive: a save that is going to fail may not truncate or replace the file
    // already there.
    const std::vector<uint8_t> old = {1, 2, 3};
    core_testing::writeFile(dir.file("keep.osc"), old);
    dialogs.answer(dir.file("keep"));
    FileSaveAs();
    EXPECT_EQ(errorsFor({dir.file("keep.osc")}), boxes.shown);
    EXPECT_EQ(old, core_testing::readFile(dir.file("keep.osc")));
}

TEST_F(CaptureDocuments, RecordedFramesTravelWithTheCaptureThroughSaveAsAndOpen) {
    // What the link library writes stands in the file before the frames go beside it.
    writeFile(dir.file("run.osc"), std::vector<uint8_t>(5000, 0x5A));
    g_drives.ChannelCount = 2;
    g_drives.TriggerChannel = 0;
    RecordedFrames& f = g_recordedFrames;
    // Three frames recorded but frame 2 selected, so a mix-up of the two fields would show after
    // the open.
    f.capturedFrames = f.captureCounter = 3;
    f.captureTarget = 2;
    // Frames are numbered from 1, and frame k of channel c gets 1000k + c. Frame 2 of channel 1 is
    // thus 2001, the value checked at the end.
    for (int k = 1; k <= 3; ++k)
        for (int c = 0; c < 2; ++c) f.framePositions[c][k] = 1000u * uint32_t(k) + uint32_t(c);
    for (int c = 0; c < 2; ++c) f.newestWritten[c] = 3500;
    dialogs.answer(dir.file("run"));
    FileSaveAs();
    EXPECT_FALSE(readFile(dir.file("run.frames")).empty());

    // Wipes the frames in memory, so whatever is found after FileOpen must have come from
    // run.frames.
    g_recordedFrames = {};
    dialogs.answer(dir.file("run.osc"));
    FileOpen();
    EXPECT_EQ(3, g_recordedFrames.capturedFrames);
    EXPECT_EQ(2, g_recordedFrames.captureTarget);
    EXPECT_EQ(2001u, g_recordedFrames.framePositions[1][2]);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CaptureDocuments, OpenedAndSavedCapturesGoToTheRecentFileList) {
    dialogs.answer(dir.file("one"));
    FileSaveAs();
    dialogs.answer(dir.file("two.osc"));
    FileOpen();
    // The open of two.osc left the current name alone, so this writes one.osc, which moves to the
    // front instead of being listed twice.
    FileSave();  // one.osc again: moves up
    EXPECT_EQ((std::vector<std::string>{dir.file("one.osc"), dir.file("two.osc")}), RecentFiles());

    captures.readSucceeds = false;
    dialogs.answer(dir.file("broken.osc"));
    FileOpen();  // a capture that does not open is not listed
    EXPECT_EQ(2u, RecentFiles().size());
}

TEST_F(CaptureDocuments, ARecentFileItemOpensItsCaptureAndOneThatFailsLeavesTheList) {
    AddRecentFile(dir.file("old.osc"));
    AddRecentFile(dir.file("new.osc"));
    // Items count from 0 with the newest first: the list is new, old, so item 1 is old.osc.
    // Opening it moves it to the front, which is why item 1 further down means new.osc.
    OpenRecentFile(1);
    EXPECT_EQ((std::vector<std::string>{dir.file("old.osc")}), captures.read);
    EXPECT_EQ(dir.file("old.osc"), RecentFiles().front());
    EXPECT_TRUE(dialogs.asked.empty());

    captures.readSucceeds = false;
    OpenRecentFile(1);  // new.osc is gone
    EXPECT_EQ(errorsFor({dir.file("new.osc")}), boxes.shown);
    EXPECT_EQ((std::vector<std::string>{dir.file("old.osc")}), RecentFiles());
    OpenRecentFile(3);  // no such item
    // Still the two earlier reads: an item number past the end of the list does nothing.
    EXPECT_EQ(2u, captures.read.size());
}

TEST_F(CaptureDocuments, TheCommandLineCaptureOpensOnceTheStartUpIsOver) {
    // The request is only stored here. It outlasts the calls at stages 0 and 1, is carried out at
    // stage 2 and is then used up, so the two calls after that read nothing more.
    RequestCaptureOpen(dir.file("argument.osc"));
    for (uint8_t stage : {0, 1}) {
        storeRelaxed(g_drives.StartupStage, stage);
        OpenRequestedCapture();
    }
    EXPECT_TRUE(captures.read.empty());
    storeRelaxed(g_drives.StartupStage, 2);
    OpenRequestedCapture();
    OpenRequestedCapture();
    storeRelaxed(g_drives.StartupStage, 3);
    OpenRequestedCapture();
    EXPECT_EQ((std::vector<std::string>{dir.file("argument.osc")}), captures.read);
    EXPECT_EQ(0, captures.deInits);
    EXPECT_EQ(dir.file("argument.osc"), RecentFiles().front());
    EXPECT_TRUE(dialogs.asked.empty());

    captures.readSucceeds = false;
    RequestCaptureOpen(dir.file("missing.osc"));
    OpenRequestedCapture();
    EXPECT_EQ(errorsFor({dir.file("missing.osc")}), boxes.shown);
}

}  // namespace
