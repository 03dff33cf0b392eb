// The history bar's arithmetic: bar positions to window ends and back, its buttons,
// thumb and arrows, where it appears, and the wheel's step speed it shares.

#include <gtest/gtest.h>

#include <vector>

#include "app/core/core_fixture.h"
#include "core/commands/history_bar.h"
#include "core/commands/wheel.h"
#include "core/state/floating_windows.h"
#include "core/state/pointer_state.h"
#include "core/state/program_globals.h"

namespace {

using core_testing::CoreTest;
using namespace norvi;

class HistoryBar : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        T_ssDrives_& r = g_drives;
        r.RunFlags = 0;
        r.ChannelCount = 3;
        r.ChannelShown[0] = r.ChannelShown[1] = -1;
        r.ChannelShown[2] = 0;
        r.CurrentChannel = 1;
        r.RingMark1[0] = 8388000;  // 608 samples before the ring's end
        r.RingMark1[1] = 1000;
        r.RingMark1[2] = 5000;
        for (int c = 0; c < 3; ++c) r.PointComData[c] = r.FollowPos[c] = r.WindowEnd[c] = 77;
        HistoryBarCreated();
    }
};

TEST_F(HistoryBar, APositionEndsEveryShownWindowThatFarAfterItsRingMark) {
    EXPECT_EQ(1, g_historyBar.historyOpen);
    EXPECT_EQ(1, g_historyBar.historyChannel);
    HistoryThumb(4098 - 10);  // historyPos 10
    EXPECT_EQ(10, g_historyBar.historyPos);
    // Channel 1's window ends 2 + 2047 x 10 = 20472 after its mark 1000; every other
    // shown channel as far after its own mark, modulo the ring.
    const uint32_t e = 1000 + 20472;
    EXPECT_EQ(e, g_drives.WindowEnd[1]);
    EXPECT_EQ(e, g_drives.FollowPos[1]);
    EXPECT_EQ(e, g_drives.PointComData[1]);
    EXPECT_EQ((8388000u + 20472u) & kRingMask, g_drives.WindowEnd[0]);
    EXPECT_EQ(19864u, g_drives.PointComData[0]);
    EXPECT_EQ(77u, g_drives.WindowEnd[2]);  // hidden
    EXPECT_EQ(10, g_historyBar.appliedPos);
    EXPECT_EQ(4096 - 10, g_historyBar.scrollPos);
}

TEST_F(HistoryBar, TheThumbAtTheRightEndGivesPositionZero) {
    HistoryThumb(100);
    HistoryThumb(4098);
    EXPECT_EQ(0, g_historyBar.historyPos);
    EXPECT_EQ(4096, g_historyBar.scrollPos);
    EXPECT_EQ(1002u, g_drives.WindowEnd[1]);
}

TEST_F(HistoryBar, TheEndButtonsStepWithinTheRange) {
    HistoryButton(+1);
    EXPECT_EQ(1, g_historyBar.historyPos);
    EXPECT_EQ(1000u + 2u + 2047u, g_drives.WindowEnd[1]);
    HistoryButton(-1);
    HistoryButton(-1);  // at 0: nothing changes
    EXPECT_EQ(0, g_historyBar.historyPos);
    EXPECT_EQ(1002u, g_drives.WindowEnd[1]);

    HistoryThumb(0);  // historyPos 4098
    g_drives.WindowEnd[1] = 12345;
    HistoryButton(+1);  // at 4098: nothing changes, nothing is applied
    EXPECT_EQ(4098, g_historyBar.historyPos);
    EXPECT_EQ(12345u, g_drives.WindowEnd[1]);
}

TEST_F(HistoryBar, AnUnchangedPositionIsNotAppliedAgain) {
    HistoryThumb(4000);
    g_drives.WindowEnd[1] = 5;  // moved by a key since
    HistoryThumb(4000);
    EXPECT_EQ(5u, g_drives.WindowEnd[1]);
}

TEST_F(HistoryBar, TheThumbFollowsAWindowMovedElsewhere) {
    g_drives.WindowEnd[1] = 1000 + 1 + 2047 * 300 + 2046;  // last sample of position 300
    HistoryFollowTick();
    EXPECT_EQ(300, g_historyBar.historyPos);
    EXPECT_EQ(4096 - 300, g_historyBar.scrollPos);
    g_drives.WindowEnd[1] += 1;  // first of 301
    HistoryFollowTick();
    EXPECT_EQ(301, g_historyBar.historyPos);
    g_historyBar.historyPos = 7;  // an unchanged window end is not compared again
    HistoryFollowTick();
    EXPECT_EQ(7, g_historyBar.historyPos);
}

TEST_F(HistoryBar, AFollowedPositionAppliesBackToTheSameWindow) {
    for (int pos : {0, 1, 2047, 4097, 4098}) {
        g_historyBar.appliedPos = -1;
        g_historyBar.historyPos = pos;
        ApplyHistoryPos();
        const uint32_t end = g_drives.WindowEnd[1];
        g_historyBar.historyPos = -5;
        HistoryFollowTick();
        EXPECT_EQ(pos, g_historyBar.historyPos) << "window end " << end;
    }
}

TEST_F(HistoryBar, ItAppearsCentredAboveTheMainWindowOrWhereItWasMoved) {
    int x = 0, y = 0;
    HistoryBarPlace({100, 50, 921, 677}, x, y);
    EXPECT_EQ((100 + 921) / 2 - 300, x);
    EXPECT_EQ((50 + 677) / 2 - 210, y);
    NoteHistoryBarMoved({640, 480, 1106, 496});
    HistoryBarDestroyed();
    EXPECT_EQ(0, g_historyBar.historyOpen);
    HistoryBarPlace({100, 50, 921, 677}, x, y);
    EXPECT_EQ(640, x);
    EXPECT_EQ(480, y);
}

TEST_F(HistoryBar, EnterResumesAcquisition) {
    HistoryBarEnter();
    EXPECT_EQ(1, g_drives.RunFlags & 1);
    const uint32_t end = g_drives.WindowEnd[1];
    HistoryBarEnter();  // live already: no change
    EXPECT_EQ(1, g_drives.RunFlags);
    EXPECT_EQ(end, g_drives.WindowEnd[1]);
}

// The arrows and the wheel scroll the stored data by the step speed they raise.
TEST_F(HistoryBar, ArrowsScrollByTheRaisedStepSpeed) {
    g_drives.DipNumber[0] = 1;  // the screen's own share of the scroll is then 0
    g_drives.ChannelCount = 2;
    g_drives.PointComData[1] = g_drives.FollowPos[1] = 10000;
    HistoryArrow(true);  // the left arrow: later data, by speed 2
    EXPECT_EQ(10002u, g_drives.PointComData[1]);
    HistoryArrow(false);  // the right arrow: earlier, by 3
    EXPECT_EQ(9999u, g_drives.PointComData[1]);
    EXPECT_EQ(3, g_pointer.wheelSpeed);
}

TEST_F(HistoryBar, WheelNotchesScrollFurtherTheFasterTheyCome) {
    g_drives.DipNumber[0] = 1;
    g_drives.TimeSizeAdj = g_drives.TimeSizeOnLock = 20;  // zoom 100 %
    g_drives.ChannelCount = 2;
    g_drives.PointComData[1] = g_drives.FollowPos[1] = 100000;
    std::vector<uint32_t> moved;
    for (int notch = 0; notch < 3; ++notch) {
        const uint32_t before = g_drives.FollowPos[1];
        MouseWheel(+120);  // earlier data
        moved.push_back(before - g_drives.FollowPos[1]);
    }
    EXPECT_EQ((std::vector<uint32_t>{2 * 2 * 2, 2 * 3 * 3, 2 * 4 * 4}), moved);
    for (int i = 0; i < 30; ++i) MouseWheel(-120);
    EXPECT_EQ(20, g_pointer.wheelSpeed);
    for (int i = 0; i < 25; ++i) LowerWheelSpeed();  // the bar's 50 ms timer
    EXPECT_EQ(0, g_pointer.wheelSpeed);
}

}  // namespace
