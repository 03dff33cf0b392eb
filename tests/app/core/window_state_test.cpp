// The window state rules of the frame's system commands.
#include <gtest/gtest.h>

#include <ostream>

#include "app/core/core_fixture.h"
#include "core/control/window_state.h"
#include "core/display/frame_renderer.h"
#include "core/state/display_state.h"
#include "core/state/tick_state.h"

namespace {

using core_testing::CoreTest;
using core_testing::RecordingRenderer;
using namespace norvi;

// One request and the two fields of g_windowState expected right after it.
struct Step {
    int request;  // 1 minimise, 2 maximise, 3 restore
    int windowState, lastSysCommand;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};
// GoogleTest prints a failing parameter through this operator; without it the output would be a
// dump of raw bytes.
std::ostream& operator<<(std::ostream& os, const Sequence& s) { return os << s.name; }

class WindowStateRules : public CoreTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(WindowStateRules, FollowTheRequests) {
    for (const Step& s : GetParam().steps) {
        // The steps share one g_windowState, so each result depends on the requests before it.
        OnSysCommand(s.request);
        EXPECT_EQ(s.windowState, g_windowState.windowState) << "request " << s.request;
        EXPECT_EQ(s.lastSysCommand, g_windowState.lastSysCommand) << "request " << s.request;
    }
}

// The second sequence shows the rule: minimising a maximised window leaves windowState at 2 and
// only lastSysCommand becomes 1. The first restore therefore returns to maximised, and only the
// second one reaches 3.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WindowStateRules,
    ::testing::Values(Sequence{"MinimiseAndRestore", {{1, 1, 1}, {3, 3, 3}}},
                      Sequence{"MaximisedStaysMaximisedOverAMinimise", {{2, 2, 2}, {1, 2, 1}, {3, 2, 3}, {3, 3, 3}}},
                      Sequence{"MaximiseFromMinimised", {{1, 1, 1}, {2, 2, 2}}},
                      Sequence{"MaximiseAndRestore", {{2, 2, 2}, {3, 3, 3}, {2, 2, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

using WindowStateTest = CoreTest;

TEST_F(WindowStateTest, MinimisingHoldsRenderingAndRestoringRecreatesTheSurfacesAtOnce) {
    RecordingRenderer renderer;
    setFrameRenderer(&renderer);
    OnSysCommand(1);
    EXPECT_EQ(5, g_tick.renderHold);
    EXPECT_EQ(0, renderer.recreations);
    // A recreation is already pending. The restore carries it out at once and clears the count, so
    // it isn't left to be done again later.
    g_display.recreateSurfaces = 3;
    OnSysCommand(3);
    EXPECT_EQ(1, renderer.recreations);
    EXPECT_EQ(0, g_display.recreateSurfaces);
    EXPECT_EQ(5, g_tick.renderHold);  // not lowered by the restore itself
}

TEST_F(WindowStateTest, OnlyAReturnFromMinimisedRecreatesTheSurfaces) {
    RecordingRenderer renderer;
    setFrameRenderer(&renderer);
    // The command before the restore is a maximise, so no surfaces were given up and the restore
    // has nothing to rebuild.
    OnSysCommand(2);
    OnSysCommand(3);
    EXPECT_EQ(0, renderer.recreations);
}

}  // namespace
