// The program's window under real mouse and wheel events: the view maps them onto the
// picture, a drag of vertical line 2 moves it and the period pane follows on the frame's
// next read-out tick, the pointer takes the shape of what it hovers, the right button
// places ring mark 2 and the wheel scrolls paused data.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include "app/gui/gui_fixture.h"
#include "common/relaxed.h"
#include "core/display/panel_values.h"
#include "core/display/trace_points.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_app.h"

namespace {

using gui_testing::GuiTest;
using gui_testing::loop;
using namespace norvi;

class PointerView : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        g_trace = {};
        g_panelShown = {};
        ASSERT_TRUE(app.InitInstance());
        view = app.mainFrame()->centralWidget();
        storeRelaxed(g_drives.StartupStage, 1);  // the link library ended its first attempt
        loop().advance(300);                     // view enabled, lines reset, stage 3
        ASSERT_TRUE(view->isEnabled());
        ASSERT_GT(view->width(), 0);
        g_drives.RunFlags = 1;
        g_drives.TimeSizeAdj = 32;  // 100 mS per division
    }
    void TearDown() override {
        app.ExitInstance();
        GuiTest::TearDown();
    }
    // The first view point that maps onto picture point (x, y).
    QPoint at(int x, int y) const {
        int cx = 0, cy = 0;
        while (cx * 800 / view->width() < x) ++cx;
        while (cy * 500 / view->height() < y) ++cy;
        return {cx, cy};
    }
    QString periodPane() const { return app.mainFrame()->statusPane(kPeriodPane)->text(); }

    CNorviOscillographApp app;
    QWidget* view = nullptr;
};

TEST_F(PointerView, DraggingVerticalLine2MovesItAndThePeriodPaneFollows) {
    ASSERT_EQ(50, g_drives.TriggerX);
    ASSERT_EQ(750, g_display.vCursor2X);
    EXPECT_EQ("1.4S  ", periodPane());  // 700 pixels at 100 mS per division

    QTest::mouseMove(view, at(750, 250));
    EXPECT_EQ(Qt::SizeHorCursor, view->cursor().shape());
    QTest::mousePress(view, Qt::LeftButton, {}, at(750, 250));
    QTest::mouseMove(view, at(620, 300));
    QTest::mouseMove(view, at(500, 260));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(500, 260));
    EXPECT_EQ(500, g_display.vCursor2X);
    EXPECT_EQ(2, g_display.cursorFlags & 2);  // the keys now move line 2 too
    EXPECT_EQ(450, g_display.hCursorY[0]);  // the horizontal lines stay
    EXPECT_EQ(50, g_display.hCursorY[1]);

    loop().advance(100);  // the frame's read-out tick
    // 450 pixels at 50 pixels per 100 mS: 900 mS, 1.11 Hz, 66.6 RPM.
    EXPECT_EQ("900mS/1.11Hz/66.6RPM", periodPane());
    EXPECT_EQ(kVertical2Element, g_display.hoverElement);
    EXPECT_EQ(Qt::SizeHorCursor, view->cursor().shape());
}

TEST_F(PointerView, APointBeyondTheViewCountsAsItsEdge) {
    QTest::mousePress(view, Qt::LeftButton, {}, at(750, 250));
    QTest::mouseMove(view, QPoint(view->width() + 300, -40));
    EXPECT_EQ((view->width() - 1) * 800 / view->width(), g_display.vCursor2X);  // the view's last column
    EXPECT_EQ(0, g_display.pointerY);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() + 300, -40));
    EXPECT_EQ(0, ScreenElementTable[kDragHandleElement].state & 1);
}

TEST_F(PointerView, TheRightButtonPlacesRingMark2) {
    g_readout.pointerRingPos = 4242;
    QTest::mousePress(view, Qt::RightButton, {}, at(300, 300));
    EXPECT_EQ(4242u, g_drives.RingMark2);
    QTest::mouseRelease(view, Qt::RightButton, {}, at(300, 300));
}

TEST_F(PointerView, TheWheelScrollsPausedData) {
    g_drives.RunFlags = 0;
    g_drives.ChannelShown[0] = 1;
    g_drives.TimeSizeOnLock = g_drives.TimeSizeAdj;
    g_drives.DipNumber[0] = 1600;
    g_drives.FollowPos[0] = g_drives.PointComData[0] = 100000;
    const QPointF point = at(400, 250);
    for (int delta : {60, 60}) {  // a high-resolution wheel: two halves make a notch
        QWheelEvent wheel(point, view->mapToGlobal(point), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    EXPECT_EQ(100000u - 3 - 2 * 2 * 2, g_drives.FollowPos[0]);  // one notch back at speed 2
}

}  // namespace
