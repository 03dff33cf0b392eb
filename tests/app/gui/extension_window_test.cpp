// The extension window on the off-screen platform: its controls by id, its labels in the
// current language, its timer, the fields that refuse a text, Enter and Escape, the
// channel list, and its place beside the main window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cstring>
#include <string>

#include "app/gui/gui_fixture.h"
#include "core/commands/command_table.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/floating_windows.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"
#include "gui/shell/extension_window.h"
#include "gui/shell/floating_windows.h"

namespace {

using gui_testing::FixedWindow;
using gui_testing::GuiTest;
using gui_testing::loop;
using namespace norvi;

// Sends the press and the release straight to the target with sendEvent, so focus and window
// activation play no part and the handlers have run when it returns. The default empty text suits
// keys that insert nothing, such as Enter and Escape.
void press(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

// Types text key by key, as the user would: at the end of the edit, or over its text.
void type(QLineEdit* edit, const QString& text, bool over = false) {
    edit->setFocus();
    // With the whole text selected the first key replaces it and the later ones append, so "0"
    // typed over "25" gives "0", not "250".
    if (over) edit->selectAll();
    else edit->end(false);
    // The character's code doubles as the key code. It equals the Qt key only for digits, capitals
    // and the like, but a line edit inserts the event's text, so Chinese characters work as well.
    for (QChar ch : text) press(edit, ch.unicode(), QString(ch));
}

// Runs the extension window without the whole application: a fixed window stands as the main
// window and the floating windows are installed by hand.
class ExtensionWindowTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // GuiTest::SetUp sets mainFrameHandle to null, so this assignment has to follow it.
        mainFrameHandle = &mainWindow;
        InstallFloatingWindows();
        g_drives.ChannelCount = 4;
        // Channel indexes start at 0: index 2 is CH3, which leaves CH1, CH2 and CH4 of the four
        // for the channel list.
        g_drives.DigitalChannel[2] = 1;
    }
    void TearDown() override {
        // The floating windows go first, while mainFrameHandle still points at mainWindow; the
        // base TearDown clears it.
        ReleaseFloatingWindows();
        GuiTest::TearDown();
    }
    // Opens the window through its menu command rather than its constructor, so the tests also
    // cover the command's handling.
    CExtensionWindow* open() {
        runCommand(32835);
        return extensionWindow();
    }
    // Gives null when the id is unknown or the control is of another class. The tests use the
    // result unchecked, so W has to match the control's real type.
    template <class W>
    W* child(CExtensionWindow* w, int id) {
        return qobject_cast<W*>(w->control(id));
    }

    FixedWindow mainWindow{{0, 0, 801, 568}};  // its window at (100, 100), 801 x 568
};

TEST_F(ExtensionWindowTest, OpensBesideTheMainWindowWithEveryControl) {
    CExtensionWindow* w = open();
    ASSERT_NE(nullptr, w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ("146", w->objectName());
    EXPECT_EQ("Extensions window", w->windowTitle());
    // The window's left edge is the main window's right edge, 100 + 801 = 901, and their tops are
    // level.
    EXPECT_EQ(QPoint(100 + 801, 100), w->pos());
    for (int id : {1040, 1036, 1030, 1037, 1032, 1027, 1034, 1033, 1048, 1038, 1046, 1039, 1044, 1041, 1043, 1052,
                   1051, 1053, 1050, 1042, 1047, 1049, 1045, 1055})
        EXPECT_NE(nullptr, w->control(id)) << id;
    EXPECT_EQ("10", child<QLineEdit>(w, 1030)->text());
    // Opening fills the field and the request together, so the two agree before the user types
    // anything.
    EXPECT_EQ(10, g_recordedFrames.captureRequest);
    EXPECT_EQ(0, commandState(32835));  // no second window
}

TEST_F(ExtensionWindowTest, LabelsTakeTheTextsOfTheLanguageAndFollowASwitch) {
    CExtensionWindow* w = open();
    loop().advance(100);
    EXPECT_EQ("Continuous Capture", child<QGroupBox>(w, 1040)->title());
    EXPECT_EQ("Start", child<QPushButton>(w, 1027)->text());
    EXPECT_EQ("Subtract", child<QLabel>(w, 1053)->text());
    // The window stays open during the switch: its next refresh has to replace the labels, without
    // the command being run again.
    SetLanguage(kChinese);
    loop().advance(100);
    EXPECT_EQ(QString::fromUtf8("触发连续捕捉"), child<QGroupBox>(w, 1040)->title());
    EXPECT_EQ(QString::fromUtf8("开始"), child<QPushButton>(w, 1027)->text());
    EXPECT_EQ(QString::fromUtf8("除数"), child<QLabel>(w, 1049)->text());
    EXPECT_EQ(QString::fromUtf8("减"), child<QLabel>(w, 1053)->text());
}

// Target and counter get different values, 7 and 9, so the text shows which one the label took:
// the target while RunFlags is 0, the counter once it is -1, which sets every bit.
TEST_F(ExtensionWindowTest, TheRunFieldShowsTheFrameChosenWhilePaused) {
    CExtensionWindow* w = open();
    g_drives.RunFlags = 0;
    g_recordedFrames.captureTarget = 7;
    g_recordedFrames.captureCounter = 9;
    loop().advance(100);
    EXPECT_EQ("7", child<QLabel>(w, 1032)->text());
    g_drives.RunFlags = -1;
    loop().advance(100);
    EXPECT_EQ("9", child<QLabel>(w, 1032)->text());
}

TEST_F(ExtensionWindowTest, ATitleOfElevenCharactersComesBackAsStoredWithin100ms) {
    std::strcpy(g_settings.customTitle[0], "Motor");
    CExtensionWindow* w = open();
    loop().advance(100);
    QLineEdit* title = child<QLineEdit>(w, 1044);
    EXPECT_EQ("Motor", title->text());
    type(title, "Speed");  // "MotorSpeed": 10 characters, stored
    EXPECT_STREQ("MotorSpeed", g_settings.customTitle[0]);
    // The edit accepts the character and only the setting refuses it, so field and setting differ
    // until the next refresh writes the stored title back.
    type(title, "X");  // the eleventh is refused
    EXPECT_EQ("MotorSpeedX", title->text());
    loop().advance(100);
    EXPECT_EQ("MotorSpeed", title->text());
    EXPECT_STREQ("MotorSpeed", g_settings.customTitle[0]);
}

TEST_F(ExtensionWindowTest, AMultipleTypedAs0IsRefusedAndAChineseTitleIsStoredInGbk) {
    g_settings.customMultiple[0] = 25;
    CExtensionWindow* w = open();
    loop().advance(100);
    QLineEdit* multiple = child<QLineEdit>(w, 1047);
    // The typed 0 never reaches the setting, so the refresh finds 25 there and puts it back into
    // the field.
    type(multiple, "0", true);
    loop().advance(100);
    EXPECT_EQ("25", multiple->text());
    EXPECT_EQ(25u, g_settings.customMultiple[0]);
    type(child<QLineEdit>(w, 1044), QString::fromUtf8("电压"));
    // Compared without advancing the loop: the title is stored while the keys are handled. The
    // expected bytes come from the program's own conversion from UTF-8.
    EXPECT_EQ(utf8ToText("电压"), std::string(g_settings.customTitle[0]));
}

TEST_F(ExtensionWindowTest, TheListOffersTheChannelsThatCanBeCustomised) {
    CExtensionWindow* w = open();
    QComboBox* list = child<QComboBox>(w, 1046);
    ASSERT_EQ(3, list->count());  // CH3 is digital
    EXPECT_EQ("CH1", list->itemText(0));
    EXPECT_EQ("CH2", list->itemText(1));
    EXPECT_EQ("CH4", list->itemText(2));
    std::strcpy(g_settings.customUnits[3], "rpm");
    g_drives.ChannelShown[3] = -1;
    // Emitted by hand, since Qt sends activated only for a user's choice. Row 2 is CH4, channel
    // index 3, because the digital CH3 has no row; the checks below expect index 3 in the settings
    // but row 2 in the list.
    emit list->activated(2);
    loop().advance(100);
    EXPECT_EQ(3, g_settings.selectedCustomChannel);
    EXPECT_EQ(3, g_drives.CurrentChannel);
    EXPECT_EQ("rpm", child<QLineEdit>(w, 1043)->text());
    EXPECT_EQ(2, list->currentIndex());
}

TEST_F(ExtensionWindowTest, EnterDoesNotCloseItEscapeDoes) {
    // A QPointer becomes null when the window is destroyed, which is how the test can ask
    // afterwards whether it still exists.
    QPointer<CExtensionWindow> w = open();
    press(w, Qt::Key_Return);
    // Enter is tried in a field too, because a key that a child ignores is passed on to its
    // parent.
    press(child<QLineEdit>(w, 1030), Qt::Key_Enter);
    QApplication::processEvents();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(1, g_extension.extensionOpen);
    press(w, Qt::Key_Escape);
    QApplication::processEvents();
    // processEvents does not deliver deferred deletions here, so they are sent explicitly; until
    // then the closed window would still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(0, g_extension.extensionOpen);
    EXPECT_NE(nullptr, open());  // the command makes it anew
}

TEST_F(ExtensionWindowTest, TheCloseBoxDestroysItToo) {
    QPointer<CExtensionWindow> w = open();
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(0, g_extension.extensionOpen);
}

TEST_F(ExtensionWindowTest, StartAndTheFrameButtonsAreTheCapturesOwn) {
    CExtensionWindow* w = open();
    g_drives.RunFlags = 0;
    g_drives.TimeSizeAdj = 20;
    g_drives.ChDisplayEnStatusFormMcu = 1;
    child<QPushButton>(w, 1027)->click();
    EXPECT_EQ(1, g_drives.RunFlags & 1);
    // The target is the 10 that opening the window put into the request.
    EXPECT_EQ(10, g_recordedFrames.captureTarget);
    EXPECT_EQ(1, g_drives.TriggerEnable[0] & 1);
    EXPECT_STREQ(TextEntry(79), g_display.hintText);
    child<QPushButton>(w, 1033)->click();  // live: no frame to choose
    EXPECT_STREQ(TextEntry(82), g_display.hintText);
}

TEST_F(ExtensionWindowTest, DockingFollowsTheMainWindow) {
    CExtensionWindow* w = open();
    mainWindow.setClient({0, 0, 700, 500});  // its window is now 700 wide
    // Docking is switched off and on again so that the place is worked out anew from the present
    // width: 100 + 700 = 800.
    runCommand(32834);  // off
    runCommand(32834);  // on: docks at once
    EXPECT_EQ(QPoint(100 + 700, 100), w->pos());
}

}  // namespace
