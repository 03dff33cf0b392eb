// The mouse wheel over stored data: a notch of 120 scrolls one step, earlier data for a
// positive turn, later for a negative one, by (Z / 100) x speed x 2 x speed beyond the
// screen step, with the speed built up by quick notches and lowered by the history bar's
// timer; parts of a notch add up until one is whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/commands/wheel.h"
#include "core/state/pointer_state.h"
#include "core/state/program_globals.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

constexpr uint32_t kStart = 1000000;

class Wheel : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        T_ssDrives_& r = g_drives;
        r.ScreenLeft = 0;
        r.ScreenRight = 800;
        r.ChannelCount = 1;
        r.ChannelShown[0] = 1;
        r.RunFlags = 0;
        r.DipNumber[0] = 1600;                  // a screen step of 1599 / 400 = 3
        r.TimeSizeAdj = r.TimeSizeOnLock = 20;  // zoom 100
        r.PointComData[0] = r.FollowPos[0] = kStart;
    }
    // How far the window moved: later data positive.
    static int64_t moved() { return int64_t(g_drives.FollowPos[0]) - int64_t(kStart); }
};

// The scroll of one notch at a speed: the screen step and 2 x speed x speed.
int64_t notch(int speed) { return 3 + 2 * speed * speed; }

TEST_F(Wheel, TenQuickNotchesTowardTheUserScrollForwardWithSpeeds2To11) {
    int64_t expected = 0;
    for (int k = 0; k < 10; ++k) {
        MouseWheel(-120);
        expected += notch(k + 2);
        EXPECT_EQ(k + 2, g_pointer.wheelSpeed);
        EXPECT_EQ(expected, moved()) << "notch " << k;
        EXPECT_EQ(uint32_t(kStart + expected), g_drives.PointComData[0]);
    }
}

TEST_F(Wheel, ANotchAwayFromTheUserScrollsBackward) {
    MouseWheel(120);
    EXPECT_EQ(-notch(2), moved());
    EXPECT_EQ(uint32_t(kStart - notch(2)), g_drives.PointComData[0]);
}

TEST_F(Wheel, TheSpeedStopsAt20) {
    for (int k = 0; k < 25; ++k) MouseWheel(120);
    EXPECT_EQ(20, g_pointer.wheelSpeed);
    g_drives.FollowPos[0] = kStart;
    MouseWheel(120);
    EXPECT_EQ(-notch(20), moved());
}

TEST_F(Wheel, TheHistoryBarsTimerLowersTheSpeedDownTo0) {
    for (int k = 0; k < 3; ++k) MouseWheel(-120);
    EXPECT_EQ(4, g_pointer.wheelSpeed);
    for (int k = 0; k < 6; ++k) LowerWheelSpeed();
    EXPECT_EQ(0, g_pointer.wheelSpeed);
    g_drives.FollowPos[0] = kStart;
    MouseWheel(-120);
    EXPECT_EQ(1, g_pointer.wheelSpeed);
    EXPECT_EQ(notch(1), moved());
}

TEST_F(Wheel, WhileLiveTheSpeedBuildsButNothingScrolls) {
    g_drives.RunFlags = 1;
    MouseWheel(-120);
    MouseWheel(-120);
    EXPECT_EQ(3, g_pointer.wheelSpeed);
    EXPECT_EQ(0, moved());
    EXPECT_EQ(kStart, g_drives.PointComData[0]);
}

TEST_F(Wheel, TheZoomScalesTheScroll) {
    g_drives.TimeSizeAdj = 20;   // 100 us per division captured
    g_drives.TimeSizeOnLock = 24;  // viewed at 1 ms: a zoom of 1000 per cent
    MouseWheel(-120);
    EXPECT_EQ(3 + 10 * 2 * 2 * 2, moved());
}

// Deltas short of a notch add up; a turn the other way starts from nothing.
struct TurnCase {
    const char* name;
    std::vector<int> deltas;
    std::vector<int64_t> movedAfterEach;  // in notches of the running speed, as scrolled
};
std::ostream& operator<<(std::ostream& os, const TurnCase& c) { return os << c.name; }

class WheelTurns : public Wheel, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(WheelTurns, ActOncePerWholeNotch) {
    const TurnCase& c = GetParam();
    ASSERT_EQ(c.deltas.size(), c.movedAfterEach.size());
    for (size_t k = 0; k < c.deltas.size(); ++k) {
        MouseWheel(c.deltas[k]);
        EXPECT_EQ(c.movedAfterEach[k], moved()) << "after delta " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WheelTurns,
    ::testing::Values(
        TurnCase{"ClassicNotchesEachScroll", {-120, -120, 120}, {notch(2), notch(2) + notch(3), notch(2) + notch(3) - notch(4)}},
        TurnCase{"QuarterNotchesScrollOnTheFourth", {-30, -30, -30, -30}, {0, 0, 0, notch(2)}},
        TurnCase{"ThirdsOfANotchBackward", {40, 40, 40, 40}, {0, 0, -notch(2), -notch(2)}},
        TurnCase{"TheRemainderCarriesOver", {-100, -100, -40}, {0, notch(2), notch(2) + notch(3)}},
        TurnCase{"ATurnTheOtherWayStartsAfresh", {60, -60, -60, 60}, {0, 0, notch(2), notch(2)}},
        TurnCase{"ADoubleNotchScrollsTwice", {240}, {-notch(2) - notch(3)}},
        TurnCase{"NoTurnDoesNothing", {0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wheel, AMadeUpDeltaScrollsAtMost64Notches) {
    MouseWheel(2000000000);
    EXPECT_EQ(20, g_pointer.wheelSpeed);
    int64_t expected = 0;
    for (int k = 0; k < 64; ++k) expected -= notch(std::min(k + 2, 20));
    EXPECT_EQ(uint32_t(int64_t(kStart) + expected), g_drives.FollowPos[0]);
}

}  // namespace
