// Unique titles among running copies: one lock file per title index.
#include <gtest/gtest.h>

#include "app/core/core_fixture.h"
#include "core/control/title_lock.h"

namespace {

using core_testing::TempDir;
using norvi::TitleLock;

const std::string kBase = "Norvi Oscillograph software 408";

TEST(TitleLock, CopiesTakeTheBareTitleThenNumberedOnes) {
    // Declared before the locks, so it is destroyed after them: locals go in reverse order.
    TempDir dir;
    TitleLock first, second, third;
    EXPECT_EQ(kBase, first.acquire(kBase, dir.path()));
    EXPECT_EQ(kBase + " (1)", second.acquire(kBase, dir.path()));
    EXPECT_EQ(kBase + " (2)", third.acquire(kBase, dir.path()));
    // The index matches the title's suffix, with 0 for the bare title.
    EXPECT_EQ(0, first.index());
    EXPECT_EQ(2, third.index());
}

TEST(TitleLock, AFreedTitleIsTakenByTheNextCopy) {
    TempDir dir;
    TitleLock first, second;
    first.acquire(kBase, dir.path());
    second.acquire(kBase, dir.path());
    // The second lock still holds index 1, so the third can get the bare title only from this
    // release.
    first.release();
    TitleLock third;
    EXPECT_EQ(kBase, third.acquire(kBase, dir.path()));
    EXPECT_EQ(-1, first.index());
}

TEST(TitleLock, AMovedLockKeepsItsTitle) {
    TempDir dir;
    TitleLock first;
    first.acquire(kBase, dir.path());
    TitleLock moved = std::move(first);
    TitleLock other;
    // Getting " (1)" here shows that index 0 stayed taken through the move.
    EXPECT_EQ(kBase + " (1)", other.acquire(kBase, dir.path()));
    EXPECT_EQ(0, moved.index());
}

TEST(TitleLock, AnUnusableDirectoryGivesTheBareTitle) {
    TitleLock lock;
    EXPECT_EQ(kBase, lock.acquire(kBase, "/nonexistent/norvi-locks"));
    // An index of -1 means no title is held, so the returned text alone does not prove a lock.
    EXPECT_EQ(-1, lock.index());
}

}  // namespace
