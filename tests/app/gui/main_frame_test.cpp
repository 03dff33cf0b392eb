// The main frame's composition: initial place, bars, regulator panel, status panes, the
// read-out timer, its window operations and the fit on the first frames.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "app/gui/gui_fixture.h"
#include "common/relaxed.h"
#include "core/control/window_state.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_app.h"
#include "gui/shell/regulator_panel.h"

namespace {

using gui_testing::GuiTest;
using gui_testing::loop;
using namespace norvi;

// Builds a bare CMainFrame through PreCreateWindow and then OnCreate, with no
// CNorviOscillographApp around it. The frame is a member, so its constructor runs before
// GuiTest::SetUp and its destructor after GuiTest::TearDown; only the two creation steps run on
// the reset state. The tests at the end that need the started program derive from GuiTest and call
// InitInstance instead.
class MainFrameTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // frame without checking its creation again.
        ASSERT_TRUE(frame.PreCreateWindow());
        ASSERT_TRUE(frame.OnCreate());
    }
    CMainFrame frame;
};

TEST_F(MainFrameTest, TheFrameStartsCentredOnAnAreaOf820By689) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Integer division drops the half pixel: a 1280 by 1024 screen gives (230, 167). A screen
    // narrower than 820 gives a negative x.
    EXPECT_EQ(QPoint((screen.width() - 820) / 2, (screen.height() - 689) / 2), frame.pos());
}

TEST_F(MainFrameTest, TheBarsCarryTheirIds) {
    EXPECT_EQ("59392", frame.toolBar()->objectName());
    EXPECT_EQ("59393", frame.statusBar()->objectName());
    EXPECT_NE(nullptr, frame.findChild<QToolBar*>("59396"));  // the regulator panel's band
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainFrameTest, TheRegulatorPanelHasItsTwelveFieldsLeftToRight) {
    CRegulatorPanel* panel = frame.regulatorPanel();
    ASSERT_NE(nullptr, panel);
    const int ids[12] = {1022, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035};
    const char* captions[12] = {"mS/Div", "v", "v", "v", "v", "v", "v", "v", "v", "  Trig", "CH2-CH1", "Freq"};
    // Starts below zero so that a first field at x = 0 passes; two fields at the same x fail.
    int lastX = -1;
    for (int i = 0; i < 12; ++i) {
        QLabel* field = panel->findChild<QLabel*>(QString::number(ids[i]));
        ASSERT_NE(nullptr, field) << ids[i];
        EXPECT_EQ(field, panel->field(ids[i]));
        EXPECT_EQ(captions[i], field->text());
        EXPECT_GT(field->x(), lastX);
        lastX = field->x();
        EXPECT_EQ(ids[i], panelControlId(i));
        // The members are still empty while the labels show captions, so the captions come from
        // creation and not from UpdateData.
        EXPECT_TRUE(panel->members[size_t(i)].empty());
    }
}

TEST_F(MainFrameTest, ThePanelCopiesAllMembersIntoItsFields) {
    CRegulatorPanel* panel = frame.regulatorPanel();
    panel->members[0] = "100 mS";
    panel->members[8] = "1.5v";
    panel->members[11] = "100mS/10Hz";
    // Member 0 goes to field 1022, and member i from 1 on to field 1024 + i, so member 8 lands in
    // 1032 and member 11 in 1035.
    panel->UpdateData();
    EXPECT_EQ("100 mS", panel->field(1022)->text());
    EXPECT_EQ("1.5v", panel->field(1032)->text());
    EXPECT_EQ("100mS/10Hz", panel->field(1035)->text());
    EXPECT_EQ("", panel->field(1025)->text());  // an empty member empties its field
}

TEST_F(MainFrameTest, TheStatusBarHasThePeriodPaneThenTheHintPane) {
    QLabel* period = frame.statusPane(kPeriodPane);
    QLabel* hintPane = frame.statusPane(kHintPane);
    ASSERT_TRUE(period && hintPane);
    EXPECT_EQ(frame.statusBar(), period->parent());
    EXPECT_EQ("59143", period->objectName());
    EXPECT_EQ("59145", hintPane->objectName());
    // The width is measured in the pane's own font, so the check holds whatever font the platform
    // supplies.
    EXPECT_EQ(period->fontMetrics().horizontalAdvance("AAAAAAAAAAAAAAAAAAAAAAAA AAAA"), period->width());
}

TEST_F(MainFrameTest, TheReadoutTimerShowsEachNewHintOnce) {
    QLabel* hintPane = frame.statusPane(kHintPane);
    g_display.hintText = TextIn(kEnglish, 111);
    // Stops one millisecond short of the timer's 100 ms period; the next single millisecond must
    // bring the text.
    loop().advance(99);
    EXPECT_EQ("", hintPane->text());
    loop().advance(1);
    EXPECT_EQ("Clear all data!", hintPane->text());
    // A marker put in behind the timer's back: if the next tick wrote the unchanged hint again,
    // the marker would be lost.
    hintPane->setText("overwritten");
    loop().advance(100);
    EXPECT_EQ("overwritten", hintPane->text());  // the same hint is not set again
    g_display.hintText = TextIn(kChinese, 111);
    loop().advance(100);
    EXPECT_EQ(QString::fromUtf8("清除所有数据!"), hintPane->text());
}

TEST_F(MainFrameTest, TheFrameTimerEnablesTheWindowAtStageTwo) {
    // Disabled by hand first, so that the enabled state at the end can only come from the timer.
    frame.setEnabled(false);
    storeRelaxed(g_drives.StartupStage, 1);
    loop().advance(100);
    EXPECT_EQ(1, loadRelaxed(g_drives.StartupStage));
    storeRelaxed(g_drives.StartupStage, 2);
    loop().advance(100);
    // The tick that finds stage 2 enables the window and moves the stage on to 3, while stage 1
    // was left as it was.
    EXPECT_EQ(3, loadRelaxed(g_drives.StartupStage));
    EXPECT_TRUE(frame.isEnabled());
}

TEST_F(GuiTest, TheFirstFramesFitTheViewTo801By501) {
    CNorviOscillographApp app;
    ASSERT_TRUE(app.InitInstance());
    // Ten ticks of 30 ms, 300 ms of virtual time, within which the fit must have finished.
    for (int i = 0; i < 10; ++i) loop().advance(30);
    EXPECT_EQ(QSize(801, 501), app.mainFrame()->centralWidget()->size());
    EXPECT_EQ(0, g_display.windowRequest & 1);  // the fit is done
    const Rect client = app.mainFrame()->handle()->clientRect();
    EXPECT_EQ(801, client.width());
    // The client area is as wide as the view but 67 pixels higher (568 - 501), so the handle's
    // rectangle covers more than the central widget.
    EXPECT_EQ(568, client.height());
}

TEST_F(GuiTest, WindowStateChangesOfTheFrameAreTracked) {
    CNorviOscillographApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.mainFrame();
    frame->setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(2, g_windowState.windowState);
    // This call replaces the maximised flag in Qt's own state, so only g_windowState still tells
    // that the frame was maximised. That is why windowState must stay 2 here while lastSysCommand
    // alone records the minimising as 1 and the restoring as 3.
    frame->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(2, g_windowState.windowState);  // minimised from maximised
    EXPECT_EQ(1, g_windowState.lastSysCommand);
    EXPECT_EQ(0, frame->handle()->clientRect().width());  // no client area while minimised
    frame->setWindowState(Qt::WindowMaximized);  // restored to maximised
    EXPECT_EQ(2, g_windowState.windowState);
    EXPECT_EQ(3, g_windowState.lastSysCommand);
    frame->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(3, g_windowState.windowState);
}

}  // namespace
