// The file dialog as the core asks for it: the extension rule, the filters, the default
// name, Open or Save As, a cancelled dialog and the filter remembered for the next one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/files_fixture.h"
#include "core/files/file_dialog.h"

using core_testing::FilesTest;
using namespace norvi;

namespace {

using FileDialog = FilesTest;

TEST_F(FileDialog, TheChosenNameAlwaysEndsInTheExtensionAsPassed) {
    struct Case { const char* typed; const char* extension; const char* result; };
    // Only a final ".osc" counts as the extension, in upper or lower case, and it is rewritten as
    // passed: "data.OSC" gives "data.osc". Any other ending is kept and added to, so "shot.BMP"
    // asked for as png gives "shot.BMP.png". The dot is part of the match, which is why "dataosc"
    // and plain "osc" still gain one.
    const Case cases[] = {
        {"/d/data", "osc", "/d/data.osc"},
        {"/d/data.osc", "osc", "/d/data.osc"},
        {"/d/data.OSC", "osc", "/d/data.osc"},
        {"/d/data.Osc", "osc", "/d/data.osc"},
        {"/d/data.txt", "osc", "/d/data.txt.osc"},
        {"/d/data.osc.osc", "osc", "/d/data.osc.osc"},
        {"/d/dataosc", "osc", "/d/dataosc.osc"},
        {"/d/x.TXT", "txt", "/d/x.txt"},
        {"/d/20240303_140509", "bmp", "/d/20240303_140509.bmp"},
        {"/d/shot.BMP", "png", "/d/shot.BMP.png"},
        {"/d/.osc", "osc", "/d/.osc"},
        {"osc", "osc", "osc.osc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, WithExtension(c.typed, c.extension)) << c.typed;
        // The same row goes through a whole Save As (open is 0), so the dialog path and the bare
        // rule cannot drift apart.
        dialogs.answer(c.typed);
        EXPECT_EQ(c.result, AskFileName("Norvi", c.extension, 0)) << c.typed;
    }
}

TEST_F(FileDialog, AnOpenKeepsAnExistingFileWhoseExtensionDiffersInCase) {
    // Both files must really exist, because the result of an Open depends on what is on disk.
    // Their content plays no part.
    core_testing::writeFile(dir.file("DATA.OSC"), {1});
    core_testing::writeFile(dir.file("notes.txt"), {1});
    struct Case { std::string chosen; int open; std::string result; };
    // The first two rows differ only in the open flag. Where names are case-sensitive, turning
    // "DATA.OSC" into "DATA.osc" on Open would point at a file that is not there.
    const Case cases[] = {
        {dir.file("DATA.OSC"), 1, dir.file("DATA.OSC")},
        {dir.file("DATA.OSC"), 0, dir.file("DATA.osc")},          // Save As names a new file
        {dir.file("other.OSC"), 1, dir.file("other.osc")},        // no such file: the rule
        {dir.file("notes.txt"), 1, dir.file("notes.txt.osc")},    // another extension: the rule
    };
    for (const Case& c : cases) {
        dialogs.answer(c.chosen);
        EXPECT_EQ(c.result, AskFileName("Norvi", "osc", c.open)) << c.chosen << " " << c.open;
    }
}

TEST_F(FileDialog, OneFilterNamedAfterItsExtensionAndTheDefaultName) {
    dialogs.answer("/d/a");
    AskFileName("Norvi", "osc", 1);
    dialogs.answer("/d/b");
    AskFileName("20240303_140509", std::vector<std::string>{"bmp", "png"}, 0);
    // Stops the test here if a request is missing, since the entries are indexed below.
    ASSERT_EQ(2u, dialogs.asked.size());
    const FileDialogRequest& open = dialogs.asked[0];
    EXPECT_TRUE(open.open);
    EXPECT_EQ("Norvi", open.defaultName);
    // The label is built from the extension alone: "osc" gives "osc Files(*.osc)".
    EXPECT_EQ((std::vector<std::string>{"osc Files(*.osc)"}), open.filters);
    EXPECT_EQ((std::vector<std::string>{"osc"}), open.extensions);
    EXPECT_EQ(0u, open.filter);
    const FileDialogRequest& save = dialogs.asked[1];
    EXPECT_FALSE(save.open);
    EXPECT_EQ("20240303_140509", save.defaultName);
    EXPECT_EQ((std::vector<std::string>{"bmp Files(*.bmp)", "png Files(*.png)"}), save.filters);
}

TEST_F(FileDialog, ACancelledDialogOrNoDialogGivesNoName) {
    dialogs.cancel();
    EXPECT_EQ("", AskFileName("Norvi", "osc", 0));
    dialogs.answer("");  // OK without a name
    EXPECT_EQ("", AskFileName("Norvi", "osc", 0));
    // No restoring is needed afterwards, as the fixture's SetUp installs its dialogs again for
    // each test.
    setFileDialogs(nullptr);
    EXPECT_EQ("", AskFileName("Norvi", "osc", 0));
    // Still two: the third call returned without reaching the scripted dialog.
    EXPECT_EQ(2u, dialogs.asked.size());
}

TEST_F(FileDialog, TheChosenFilterGivesTheExtensionAndIsOfferedNextTime) {
    const std::vector<std::string> pictures = {"bmp", "png"};
    // The second argument is the zero-based filter the user picks, here "png".
    dialogs.answer("/d/shot", 1);
    const FileChoice png = AskFileName("a", pictures, 0);
    EXPECT_EQ("/d/shot.png", png.path);
    // An index into the list passed in, not the extension's text.
    EXPECT_EQ(1u, png.extension);
    dialogs.answer("/d/data");
    AskFileName("Norvi", "osc", 0);  // another dialog keeps its own choice
    dialogs.answer("/d/again", 1);
    AskFileName("b", pictures, 0);
    ASSERT_EQ(3u, dialogs.asked.size());
    // The offered filters run 0, 0, 1: nothing chosen yet, then the osc dialog with its single
    // filter, then the png choice, which the osc dialog in between did not reset.
    EXPECT_EQ(0u, dialogs.asked[0].filter);
    EXPECT_EQ(0u, dialogs.asked[1].filter);
    EXPECT_EQ(1u, dialogs.asked[2].filter);
    dialogs.answer("/d/odd", 7);  // a filter the dialog does not have counts as its last
    EXPECT_EQ("/d/odd.png", AskFileName("c", pictures, 0).path);
}

}  // namespace
