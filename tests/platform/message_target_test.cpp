/*
 * Covers the ways a message reaches a target: at once through send, or later through post and
 * timers on the installed event loop. Posted messages wait until the test runs the loop with
 * runPending or advance. Targets and loops may go away in either order, and the tests check that
 * nothing is delivered to a dead target or through a dead loop.
 */
#include "platform/message_target.h"

#include <gtest/gtest.h>

#include "platform/event_loop.h"
#include "platform/virtual_loop.h"
#include "recording_target.h"

namespace {

using platform_test::MessageLog;
using platform_test::Received;
using platform_test::RecordingTarget;

TEST(MessageTarget, SendCallsTheWindowProcedureAtOnce) {
    RecordingTarget target;
    // The 1128 + 1000 is the recording target's own answer, so this shows that send hands the
    // procedure's result back to the caller.
    EXPECT_EQ(platform::send(&target, 1128, 0xDEADBEEF, -5), 1128 + 1000);
    ASSERT_EQ(target.log().size(), 1u);
    EXPECT_EQ(target.log()[0].message, 1128u);
    EXPECT_EQ(target.log()[0].wParam, 0xDEADBEEFu);
    EXPECT_EQ(target.log()[0].lParam, -5);
    EXPECT_EQ(platform::send(nullptr, 1128, 0, 0), 0);
}

TEST(MessageTarget, PostNeedsATargetAndALoop) {
    RecordingTarget target;
    platform::installEventLoop(nullptr);
    EXPECT_FALSE(platform::post(&target, 1, 0, 0));
    platform::VirtualLoop loop;
    platform::installEventLoop(&loop);
    EXPECT_FALSE(platform::post(nullptr, 1, 0, 0));
    loop.runPending();
    EXPECT_TRUE(target.log().empty());
}

TEST(MessageTarget, PostDeliversLaterWithPointerSizedParameters) {
    platform::VirtualLoop loop;
    platform::installEventLoop(&loop);
    RecordingTarget target;
    int data = 0;
    auto address = reinterpret_cast<platform::WParam>(&data);
    // A data address and INTPTR_MIN fill the whole width of a pointer, so a parameter narrowed on
    // its way through the queue would not compare equal.
    EXPECT_TRUE(platform::post(&target, 1130, address, INTPTR_MIN));
    EXPECT_TRUE(target.log().empty());
    loop.runPending();
    EXPECT_EQ(target.log(), (MessageLog{{0, 1130, address, INTPTR_MIN, 0}}));
}

TEST(MessageTarget, DestroyedTargetGetsNothingMore) {
    platform::VirtualLoop loop;
    platform::installEventLoop(&loop);
    // The log is shared because it must outlive the doomed target and show anything that arrives
    // after its end.
    auto log = std::make_shared<MessageLog>();
    RecordingTarget survivor(log, 2);
    {
        RecordingTarget doomed(log, 1);
        platform::post(&doomed, 10, 0, 0);
        platform::post(&survivor, 11, 0, 0);
        platform::setTimer(&doomed, 1, 5);
        platform::setTimer(&doomed, 2, 5, [&](uint32_t) { platform::send(&doomed, 12, 0, 0); });
    }
    // Twenty ticks cover several periods of the 5 ms timers, so a timer that outlived its target
    // would have fired by now.
    loop.advance(20);
    EXPECT_EQ(*log, (MessageLog{{2, 11, 0, 0, 1}}));
}

TEST(MessageTarget, DestroyingTheInstalledLoopUninstallsIt) {
    {
        platform::VirtualLoop loop;
        platform::installEventLoop(&loop);
        EXPECT_EQ(platform::eventLoop(), &loop);
    }
    EXPECT_EQ(platform::eventLoop(), nullptr);
    RecordingTarget target;  // its destructor must not reach the dead loop
    EXPECT_FALSE(platform::post(&target, 1, 0, 0));
}

}  // namespace
