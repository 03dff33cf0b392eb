// The operator's keys on the program's main window, through real key events: the
// accelerators act whatever widget has the focus (a focused toolbar button too) and win
// over the key commands; the other keys reach the key commands, held ones again and
// again; Enter pauses and the picture then stays still; the menus' update rules disable
// absent channels; a language command turns menus, tips and hint at once; Exit ends the
// program through the normal shutdown, which writes the settings files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

#include "app/gui/gui_fixture.h"
#include "common/relaxed.h"
#include "core/control/window_state.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/tick_state.h"
#include "gui/picture/surfaces.h"
#include "gui/shell/command_menus.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_app.h"

namespace {

using gui_testing::GuiTest;
using gui_testing::loop;
using namespace norvi;

constexpr int kTickMs = 30;

QString text(const char* bytes) { return QString::fromStdString(textToUtf8(bytes)); }

// The program started and past its first connection attempt (no device answered), its
// main window shown and active, the keyboard with the view.
class OperatorKeys : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        app = std::make_unique<CNorviOscillographApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = app->mainFrame();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        storeRelaxed(g_drives.StartupStage, 1);
        tick();
        view = frame->centralWidget();
        ASSERT_TRUE(view->isEnabled());
        ASSERT_EQ(view, QApplication::focusWidget());
        g_drives.TimeSizeAdj = 20;
        g_drives.TimeSizeOnLock = 20;
    }
    void TearDown() override {
        app.reset();
        GuiTest::TearDown();
    }
    void tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            loop().advance(kTickMs);
            QApplication::processEvents();
        }
    }
    QToolButton* button(uint32_t id) const {
        return qobject_cast<QToolButton*>(frame->toolBar()->widgetForAction(frame->commandMenus()->toolButton(id)));
    }
    std::string hint() const { return g_display.hintText ? g_display.hintText : ""; }

    std::unique_ptr<CNorviOscillographApp> app;
    CMainFrame* frame = nullptr;
    QWidget* view = nullptr;
};

TEST_F(OperatorKeys, AcceleratorsActWhileAToolbarButtonHasTheFocus) {
    QToolButton* shorter = button(32814);  // Space on a focused button would press it
    ASSERT_NE(nullptr, shorter);
    EXPECT_EQ(Qt::NoFocus, shorter->focusPolicy());  // a click leaves the keyboard with the view (Qt's toolbar)
    shorter->setFocus();
    ASSERT_EQ(shorter, QApplication::focusWidget());

    QTest::keyClick(shorter, Qt::Key_Return);
    EXPECT_EQ(0, g_drives.RunFlags & 1);  // paused
    EXPECT_EQ(TextIn(kEnglish, 65), hint());
    QTest::keyClick(shorter, Qt::Key_Enter, Qt::KeypadModifier);  // the keypad's Enter too
    EXPECT_EQ(1, g_drives.RunFlags & 1);

    g_display.windowRequest = 0;
    QTest::keyClick(shorter, Qt::Key_Space);
    EXPECT_EQ(2, g_display.windowRequest);  // full screen asked for
    EXPECT_EQ(20, g_drives.TimeSizeAdj);    // ... and the button was not pressed
    g_display.windowRequest = 0;

    const int background = g_settings.background;
    QTest::keyClick(shorter, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(1 - background, g_settings.background);
    EXPECT_EQ(shorter, QApplication::focusWidget());
}

TEST_F(OperatorKeys, AcceleratorsWinOverTheKeyCommands) {
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);  // Save, not a shorter time base
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);  // Save As, not a longer one
    EXPECT_EQ(20, g_drives.TimeSizeAdj);
    QTest::keyClick(view, Qt::Key_S);
    EXPECT_EQ(19, g_drives.TimeSizeAdj);
    QTest::keyClick(view, Qt::Key_A);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(21, g_drives.TimeSizeAdj);

    g_drives.TriggerChannel = 0;
    g_drives.TriggerEnable[0] = 0;
    g_drives.ChDisplayEnStatusFormMcu = 0x01;
    QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);  // the trigger switch
    EXPECT_EQ(1, g_drives.TriggerEnable[0] & 1);
    g_drives.TriggerEdge[0] = 255;
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);  // the trigger direction
    EXPECT_EQ(0, g_drives.TriggerEdge[0]);
}

TEST_F(OperatorKeys, ADisabledCommandsAcceleratorDoesNothing) {
    frame->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(2, g_windowState.windowState);
    g_display.windowRequest = 0;
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);  // fit the window: only while normal
    EXPECT_EQ(0, g_display.windowRequest);
    frame->showNormal();
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(1, g_display.windowRequest & 1);
}

TEST_F(OperatorKeys, KeysReachTheKeyCommandsWithTheStepOfTheModifiers) {
    g_drives.TriggerX = 300;
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(301, g_drives.TriggerX);
    QTest::keyPress(view, Qt::Key_Control);
    tick();  // the tick takes the step from the keys held
    QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(311, g_drives.TriggerX);
    QTest::keyRelease(view, Qt::Key_Control);
    tick();
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(310, g_drives.TriggerX);

    // A held key repeats its command with every auto-repeated press.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(view, &repeat);
    }
    EXPECT_EQ(305, g_drives.TriggerX);

    g_display.cursorFlags = 1;
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(0, g_display.cursorFlags);
    const uint8_t level = g_drives.TriggerLevel[0];
    g_drives.TriggerChannel = 0;
    g_drives.TriggerEnable[0] = 1;
    QTest::keyClick(view, Qt::Key_Equal);
    EXPECT_GT(g_drives.TriggerLevel[0], level);
    EXPECT_EQ(0, g_drives.AutoLevelPending);
}

TEST_F(OperatorKeys, TheHKeyIsHeldFromItsPressToItsRelease) {
    QTest::keyClick(view, Qt::Key_F9);
    ASSERT_EQ(1, g_drives.DiagFlags);
    QTest::keyPress(view, Qt::Key_H);
    EXPECT_TRUE(g_keys.h);
    QTest::keyClick(view, Qt::Key_P);
    EXPECT_EQ(3, g_drives.DiagFlags);  // the overlay page
    QTest::keyRelease(view, Qt::Key_H);
    EXPECT_FALSE(g_keys.h);
    QTest::keyClick(view, Qt::Key_P);
    EXPECT_EQ(1, g_drives.DiagFlags);
}

// Samples as the link library stores them: only while acquisition is live.
void receive(int samples, uint32_t& phase) {
    if ((g_drives.RunFlags & 1) == 0) return;
    for (int i = 0; i < samples; ++i, ++phase)
        g_drives.Ring[0][(g_drives.PointComData[0] + uint32_t(i)) & kRingMask] = uint8_t(2 + (phase / 40 % 2) * 60);
    g_drives.PointComData[0] += uint32_t(samples);
}

TEST_F(OperatorKeys, EnterPausesAndThePictureThenStaysStill) {
    g_drives.ChannelCount = 1;
    g_drives.ChannelShown[0] = -1;
    g_drives.ChDisplayEnStatusFormMcu = 0x01;
    g_drives.TimeSizeAdj = g_drives.TimeSizeOnLock = 32;  // the window follows the received data
    uint32_t phase = 0;
    for (int i = 0; i < 100; ++i) {  // the follow position has caught up
        receive(33, phase);
        tick();
    }
    receive(33, phase);
    tick();
    const QImage live = g_surfaces.presented.copy();
    receive(33, phase);
    tick();
    EXPECT_NE(live, g_surfaces.presented);  // live: the square wave moves on

    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(0, g_drives.RunFlags & 1);
    tick();
    const QImage paused = g_surfaces.presented.copy();
    for (int i = 0; i < 10; ++i) {
        receive(33, phase);
        tick();
        EXPECT_EQ(paused, g_surfaces.presented) << "tick " << i;
    }
    EXPECT_EQ(frame, QApplication::activeWindow());  // the history bar that appeared left it the keys
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(1, g_drives.RunFlags & 1);
}

TEST_F(OperatorKeys, MenusDisableTheItemsOfAbsentChannelsBeforeTheyOpen) {
    CommandMenus* menus = frame->commandMenus();
    g_drives.ChannelCount = 4;
    g_drives.ChannelShown[0] = -1;
    g_drives.ChannelShown[1] = 0;
    QMenu* viewMenu = menus->topMenu(2);
    emit viewMenu->aboutToShow();
    EXPECT_TRUE(menus->menuItem(32782)->isEnabled());
    EXPECT_TRUE(menus->menuItem(32782)->isChecked());
    EXPECT_TRUE(menus->menuItem(32783)->isEnabled());
    EXPECT_FALSE(menus->menuItem(32783)->isChecked());
    for (uint32_t id = 32786; id <= 32789; ++id) EXPECT_FALSE(menus->menuItem(id)->isEnabled()) << id;
    for (uint32_t id = 32794; id <= 32797; ++id) EXPECT_FALSE(menus->menuItem(id)->isEnabled()) << id;  // CH(A)
    emit menus->topMenu(6)->aboutToShow();
    EXPECT_FALSE(menus->menuItem(32842)->isEnabled());  // trigger on CH5

    tick(4);  // the frame's timer applies the toolbar's rules
    EXPECT_TRUE(menus->toolButton(32818)->isEnabled());
    EXPECT_TRUE(menus->toolButton(32818)->isChecked());  // CH1 shown
    EXPECT_FALSE(menus->toolButton(32820)->isChecked());
    EXPECT_FALSE(menus->toolButton(32826)->isEnabled());  // CH5 absent
    g_drives.RunFlags = 0;
    QTest::keyClick(view, Qt::Key_Down);  // any command: the buttons follow at once
    emit menus->commandRan(0);
    EXPECT_TRUE(menus->toolButton(32809)->isChecked());  // paused
}

TEST_F(OperatorKeys, ALanguageCommandTurnsMenusTipsAndHintAtOnce) {
    CommandMenus* menus = frame->commandMenus();
    ASSERT_EQ("File", menus->topMenu(0)->title());
    menus->menuItem(32776)->trigger();  // Chinese
    EXPECT_EQ(QString::fromUtf8("文件"), menus->topMenu(0)->title());
    EXPECT_EQ(QString::fromUtf8("语言"), menus->topMenu(8)->title());
    EXPECT_EQ(QString::fromUtf8("退出"), menus->menuItem(57665)->text());
    EXPECT_EQ(QString::fromUtf8("未连接设备"), menus->deviceItem()->text());
    EXPECT_EQ(text(TextIn(kChinese, 35)), menus->toolButton(32809)->toolTip());
    EXPECT_EQ(text(TextIn(kChinese, 77)), frame->statusPane(kHintPane)->text());
    emit menus->topMenu(8)->aboutToShow();
    EXPECT_TRUE(menus->menuItem(32776)->isChecked());
    EXPECT_FALSE(menus->menuItem(32775)->isChecked());

    menus->menuItem(32833)->trigger();  // switch: to the custom language (English texts)
    EXPECT_EQ("File", menus->topMenu(0)->title());
    EXPECT_EQ(text(TextIn(kEnglish, 35)), menus->toolButton(32809)->toolTip());
    EXPECT_EQ(text(TextIn(kChinese, 50)), frame->statusPane(kHintPane)->text());  // in the language before
}

TEST_F(OperatorKeys, ExitEndsTheProgramThroughItsShutdownWhichWritesTheSettings) {
    g_settings.rememberSettings = 0;
    frame->commandMenus()->menuItem(32875)->trigger();  // remember the settings: on
    bool guardFired = false;
    QTimer::singleShot(0, frame, [this] { frame->commandMenus()->menuItem(57665)->trigger(); });
    QTimer::singleShot(5000, qApp, [&guardFired] {
        guardFired = true;
        QApplication::quit();
    });
    QApplication::exec();  // as the program's main runs it: it returns when the window closes
    EXPECT_FALSE(guardFired);
    EXPECT_FALSE(frame->isVisible());
    app->ExitInstance();  // main's next step: the frame and the view go, with the shutdown
    const std::vector<uint8_t> settings = gui_testing::readFile(programDir.file("Norvi.cfg"));
    ASSERT_EQ(sizeof(ModelSettings), settings.size());
    EXPECT_EQ(1, settings[532]);  // rememberSettings
    EXPECT_EQ(256u, gui_testing::readFile(programDir.file("PortIndex.cfg")).size());
}

}  // namespace
