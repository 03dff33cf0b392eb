// The window state rules of the frame's system commands.
#include <gtest/gtest.h>

#include <ostream>

#include "app/gui/gui_fixture.h"
#include "gui/picture/surfaces.h"
#include "core/control/main_tick.h"
#include "core/state/program_globals.h"
#include "core/control/window_state.h"

namespace {

using gui_testing::FixedWindow;
using gui_testing::GuiTest;
using namespace norvi;

// One request and the state expected right after it. The two values can differ: minimising a
// maximised window leaves windowState at 2 while lastSysCommand becomes 1.
struct Step {
    int request;  // 1 minimise, 2 maximise, 3 restore
    int windowState, lastSysCommand;
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits
// only.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};
std::ostream& operator<<(std::ostream& os, const Sequence& s) { return os << s.name; }

class WindowStateRules : public GuiTest, public ::testing::WithParamInterface<Sequence> {};

// The state is not reset between steps, so each expectation depends on all requests before it.
TEST_P(WindowStateRules, FollowTheRequests) {
    for (const Step& s : GetParam().steps) {
        OnSysCommand(s.request);
        EXPECT_EQ(s.windowState, g_windowState.windowState) << "request " << s.request;
        EXPECT_EQ(s.lastSysCommand, g_windowState.lastSysCommand) << "request " << s.request;
    }
}

// In the second sequence the first restore only undoes the minimise and returns to maximised (2);
// it takes another restore to reach 3.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WindowStateRules,
    ::testing::Values(Sequence{"MinimiseAndRestore", {{1, 1, 1}, {3, 3, 3}}},
                      Sequence{"MaximisedStaysMaximisedOverAMinimise", {{2, 2, 2}, {1, 2, 1}, {3, 2, 3}, {3, 3, 3}}},
                      Sequence{"MaximiseFromMinimised", {{1, 1, 1}, {2, 2, 2}}},
                      Sequence{"MaximiseAndRestore", {{2, 2, 2}, {3, 3, 3}, {2, 2, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiTest, MinimisingHoldsRenderingAndRestoringRecreatesTheSurfacesAtOnce) {
    FixedWindow window;
    mainFrameHandle = &window;
    OnSysCommand(1);
    EXPECT_EQ(5, g_tick.renderHold);
    EXPECT_FALSE(g_surfaces.created);
    // Leaves a recreation pending, to show that the restore carries it out itself and clears the
    // request to 0 instead of leaving it for a later tick.
    g_display.recreateSurfaces = 3;
    OnSysCommand(3);
    EXPECT_TRUE(g_surfaces.created);
    EXPECT_EQ(QSize(820, 595), g_surfaces.backBuffer.size());
    EXPECT_EQ(0, g_display.recreateSurfaces);
    EXPECT_EQ(5, g_tick.renderHold);  // not lowered by the restore itself
}

// The window goes from maximised to restored without ever being minimised, so no surfaces are
// created.
TEST_F(GuiTest, OnlyAReturnFromMinimisedRecreatesTheSurfaces) {
    FixedWindow window;
    mainFrameHandle = &window;
    OnSysCommand(2);
    OnSysCommand(3);
    EXPECT_FALSE(g_surfaces.created);
}

}  // namespace
