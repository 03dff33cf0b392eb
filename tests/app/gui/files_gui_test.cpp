// The files and exports on the Qt side, off-screen: the file dialog as configured for a
// request, the window's picture, the clipboard and the PNG coder, the File menu's
// accelerators, auto-save tick and recent-file items, the picture button, and a custom
// language text edited into Language.txt that the File menu shows after a restart.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

#include "app/gui/gui_fixture.h"
#include "app/scripted_dialogs.h"
#include "core/commands/command_table.h"
#include "core/files/recent_files.h"
#include "core/files/screen_picture.h"
#include "core/lang/text_tables.h"
#include "core/state/model_settings.h"
#include "gui/shell/command_menus.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_app.h"
#include "gui/shell/qt_file_dialog.h"
#include "gui/shell/qt_screen_pictures.h"

namespace {

using gui_testing::GuiTest;
using gui_testing::readFile;
using gui_testing::writeFile;
using gui_testing::shownBoxes;
using namespace norvi;

// A save request with two file types. The filters and extensions correspond by index and filter
// counts from 0, so 1 selects the png pair.
FileDialogRequest pictureRequest() {
    FileDialogRequest request;
    request.defaultName = "20240303_140509";
    request.filters = {"bmp Files(*.bmp)", "png Files(*.png)"};
    request.extensions = {"bmp", "png"};
    request.filter = 1;
    return request;
}

using QtFileDialog = GuiTest;

TEST_F(QtFileDialog, ASaveDialogOffersTheFiltersTheNameAndTheSelectedFiltersExtension) {
    QFileDialog dialog;
    // The dialog is only configured, never run, so its settings can be read back without anyone to
    // answer it.
    configureFileDialog(dialog, pictureRequest());
    EXPECT_EQ(QFileDialog::AcceptSave, dialog.acceptMode());
    EXPECT_EQ(QFileDialog::AnyFile, dialog.fileMode());
    // Qt's own question about overwriting is switched off, so the dialog accepts an existing name
    // without asking.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ((QStringList{"bmp Files(*.bmp)", "png Files(*.png)"}), dialog.nameFilters());
    EXPECT_EQ("png Files(*.png)", dialog.selectedNameFilter());
    EXPECT_EQ("png", dialog.defaultSuffix());
    ASSERT_EQ(1, dialog.selectedFiles().size());
    // The name is searched for within the path, so neither the directory before it nor a suffix
    // after it matters.
    EXPECT_TRUE(dialog.selectedFiles().front().contains("/20240303_140509")) << dialog.selectedFiles().front().toStdString();
    // Emitting the signal stands for the user picking the other filter; the default suffix has to
    // follow, or a bmp file would be saved under a png name.
    emit dialog.filterSelected("bmp Files(*.bmp)");
    EXPECT_EQ("bmp", dialog.defaultSuffix());
}

TEST_F(QtFileDialog, AnOpenDialogWantsAnExistingFile) {
    FileDialogRequest request;
    request.defaultName = "Norvi";
    request.filters = {"osc Files(*.osc)"};
    request.extensions = {"osc"};
    request.open = true;
    QFileDialog dialog;
    configureFileDialog(dialog, request);
    EXPECT_EQ(QFileDialog::AcceptOpen, dialog.acceptMode());
    EXPECT_EQ(QFileDialog::ExistingFile, dialog.fileMode());
    EXPECT_EQ("osc", dialog.defaultSuffix());
    // It opens in the program directory, where the captures are kept.
    EXPECT_EQ(QString::fromStdString(programDir.path()), dialog.directory().absolutePath());
}

// Runs the complete application for each test. The app member is constructed before SetUp, but
// InitInstance runs only after GuiTest::SetUp has put the globals into their start state.
class QtWindowSide : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(app.InitInstance());
    }
    void TearDown() override {
        // The application shuts down while its globals are still its own; the base TearDown then
        // resets them and releases the surfaces.
        app.ExitInstance();
        GuiTest::TearDown();
    }
    CNorviOscillographApp app;
};

TEST_F(QtWindowSide, TheMainWindowsOwnPictureGoesToTheClipboardAndThroughPng) {
    ScreenPictures& side = qtScreenPictures();
    const Picture picture = side.grabMainWindow();
    const QImage grabbed = app.mainFrame()->grab().toImage();
    EXPECT_EQ(grabbed.width(), picture.width);
    EXPECT_EQ(grabbed.height(), picture.height);
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(side.displayDepth(), 0);

    side.putOnClipboard(picture);
    // The clipboard may hand the image back in another pixel format, so it is converted before the
    // pixels are compared.
    const QImage pasted = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture.pixels, pictureOf(pasted).pixels);

    std::vector<uint8_t> png;
    ASSERT_TRUE(side.encodePng(picture, png));
    const QImage decoded = QImage::fromData(png.data(), int(png.size()), "PNG");
    // PNG loses nothing, so the pixels have to be equal and not merely similar.
    EXPECT_EQ(picture.pixels, pictureOf(decoded).pixels);
}

TEST_F(QtWindowSide, ThePictureButtonSavesTheWindowAsABitmap) {
    app_testing::ScriptedDialogs dialogs;
    setFileDialogs(&dialogs);
    setScreenPictures(&qtScreenPictures());
    // The answer is laid down before the click, because trigger runs the command before it
    // returns. The path has no extension; the file is then expected as window.bmp.
    dialogs.answer(programDir.file("window"));
    app.mainFrame()->commandMenus()->toolButton(32846)->trigger();
    ASSERT_EQ(1u, dialogs.asked.size());
    const std::vector<uint8_t> file = readFile(programDir.file("window.bmp"));
    // A bitmap's file header and info header take 14 + 40 = 54 bytes, so a shorter file cannot
    // hold a picture.
    ASSERT_GE(file.size(), 54u);
    const QImage image = QImage::fromData(file.data(), int(file.size()), "BMP");
    EXPECT_EQ(app.mainFrame()->grab().size(), image.size());
    EXPECT_TRUE(shownBoxes().empty());
}

TEST_F(QtWindowSide, TheFileMenuHasItsAcceleratorsTheAutoSaveTickAndTheRecentFiles) {
    CommandMenus* menus = app.mainFrame()->commandMenus();
    struct Case { uint32_t id; const char* keys; };
    // The accelerators are the main window's own actions, so that they act wherever the focus is.
    const auto acceleratorOf = [&](uint32_t id) {
        // The id of a command is kept in the action's data, which is how the accelerator is found.
        for (const QAction* action : app.mainFrame()->actions())
            if (action->data().toUInt() == id) return action->shortcut();
        // An empty sequence for an id without an action differs from the expected keys, so a
        // missing accelerator fails the check instead of passing unnoticed.
        return QKeySequence();
    };
    for (const Case& c : {Case{57601, "Ctrl+O"}, Case{57603, "Ctrl+S"}, Case{57604, "Ctrl+A"}, Case{32771, "Ctrl+P"}})
        EXPECT_EQ(QKeySequence(c.keys), acceleratorOf(c.id)) << c.id;

    QMenu* file = menus->topMenu(0);
    g_settings.autoSave = 1;
    // Changing the setting alone does not move the tick; updateMenu copies it to the item, so it
    // is called after each change.
    menus->updateMenu(file);
    EXPECT_TRUE(menus->menuItem(32772)->isChecked());
    g_settings.autoSave = 0;
    menus->updateMenu(file);
    EXPECT_FALSE(menus->menuItem(32772)->isChecked());

    // The four places for recent files stay hidden while the list is empty.
    for (uint32_t id = 57616; id <= 57619; ++id) EXPECT_FALSE(menus->menuItem(id)->isVisible()) << id;
    // The list puts the latest file first: gone.osc is added first and so ends up as number 2.
    AddRecentFile(programDir.file("gone.osc"));
    AddRecentFile("/data/R&D.osc");
    menus->updateMenu(file);
    // A single & in a menu text marks the letter after it, so the one in the path is doubled to be
    // shown, while the & before the 1 makes the digit the item's key.
    EXPECT_EQ("&1 /data/R&&D.osc", menus->menuItem(57616)->text());
    EXPECT_EQ(QString::fromStdString("&2 " + programDir.file("gone.osc")), menus->menuItem(57617)->text());
    EXPECT_TRUE(menus->menuItem(57617)->isVisible());
    EXPECT_FALSE(menus->menuItem(57618)->isVisible());

    menus->menuItem(57617)->trigger();  // the link library cannot read it: the error, and off the list
    ASSERT_EQ(1u, shownBoxes().size());
    EXPECT_EQ("Error:" + programDir.file("gone.osc") + "!", shownBoxes()[0].text);
    // The file that could not be opened has left the list and the other entry is kept.
    EXPECT_EQ((std::vector<std::string>{"/data/R&D.osc"}), RecentFiles());
}

using CustomLanguage = GuiTest;

// Plays two runs of the program in one directory. The first leaves Language.txt behind and the
// custom language in the settings, the test edits the file between them, and the second has to
// show the edited texts.
TEST_F(CustomLanguage, ATextEditedIntoLanguageTxtShowsInTheFileMenuAfterARestart) {
    {
        // The inner block destroys the first application before the file is edited and the state
        // is reset.
        CNorviOscillographApp app;
        ASSERT_TRUE(app.InitInstance());
        SetLanguage(0);  // the custom language, kept in the settings at exit
        app.ExitInstance();
    }
    std::vector<uint8_t> file = readFile(programDir.file("Language.txt"));
    std::string text(file.begin(), file.end());
    // Each search text is only the beginning of its entry. The open command's entry goes on with a
    // tab and Ctrl+O, which the replacement leaves alone, so the accelerator is still there in the
    // menu text checked below.
    for (auto [from, to] : {std::pair<std::string, std::string>{"00-012->File", "00-012->Datei"},
                            {"00-004->&Open...", "00-004->&Öffnen..."}}) {
        const size_t at = text.find(from);
        // Stops the test here when the entry is absent, since replace would throw for a position
        // past the end.
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, from.size(), to);
    }
    writeFile(programDir.file("Language.txt"), {text.begin(), text.end()});

    // Both calls work on the same fixture object, so programDir and the files in it stay while the
    // globals start afresh. The framework calls TearDown once more at the end, which is fine
    // because the restore can be repeated.
    GuiTest::TearDown();  // the program ends; the next one starts in the same directory
    GuiTest::SetUp();
    CNorviOscillographApp app;
    ASSERT_TRUE(app.InitInstance());
    CommandMenus* menus = app.mainFrame()->commandMenus();
    EXPECT_EQ(0, g_settings.language);
    EXPECT_EQ("Datei", menus->topMenu(0)->title());
    EXPECT_EQ(QString::fromUtf8("&Öffnen...\tCtrl+O"), menus->menuItem(57601)->text());
    EXPECT_EQ("&Save\tCtrl+S", menus->menuItem(57603)->text());  // not edited: English
    // The built-in language takes effect on the open menus at once, without a call of updateMenu.
    SetLanguage(1);
    EXPECT_EQ("File", menus->topMenu(0)->title());
    app.ExitInstance();
    const std::vector<uint8_t> written = readFile(programDir.file("Language.txt"));
    // The edit has to survive the second run's exit, together with the accelerator that was never
    // touched.
    EXPECT_NE(std::string::npos, std::string(written.begin(), written.end()).find("00-004->&Öffnen...\tCtrl+O"));
}

}  // namespace
