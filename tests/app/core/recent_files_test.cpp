// The recent-file list: newest first, an entry listed again moves up, four at most, the
// store it is loaded from and saved to, and the captions of its menu items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/files/recent_files.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

// Exercises the recent-file list through a store held in memory: save() keeps the last list handed
// over and counts the calls, while load() gives back whatever a test put into stored. Tests
// install it with setRecentFileStore, change the list with AddRecentFile and RemoveRecentFile, and
// compare RecentFiles() with the expected order. The tests of paths and captions install no store
// and look only at the list itself.
struct MemoryStore final : RecentFileStore {
    std::vector<std::string> stored;
    int saves = 0;
    std::vector<std::string> load() override { return stored; }
    void save(const std::vector<std::string>& files) override {
        stored = files;
        ++saves;
    }
};

using RecentFileList = CoreTest;

TEST_F(RecentFileList, NewestFirstAnEntryAgainMovesUpAndTheFifthFallsOff) {
    MemoryStore store;
    setRecentFileStore(&store);
    for (const char* name : {"/a.osc", "/b.osc", "/c.osc", "/d.osc"}) AddRecentFile(name);
    EXPECT_EQ((std::vector<std::string>{"/d.osc", "/c.osc", "/b.osc", "/a.osc"}), RecentFiles());
    AddRecentFile("/b.osc");
    EXPECT_EQ((std::vector<std::string>{"/b.osc", "/d.osc", "/c.osc", "/a.osc"}), RecentFiles());
    AddRecentFile("/e.osc");
    EXPECT_EQ((std::vector<std::string>{"/e.osc", "/b.osc", "/d.osc", "/c.osc"}), RecentFiles());
    RemoveRecentFile("/d.osc");
    EXPECT_EQ((std::vector<std::string>{"/e.osc", "/b.osc", "/c.osc"}), RecentFiles());
    EXPECT_EQ(RecentFiles(), store.stored);
    // Each change is saved at once: four adds, /b.osc again, /e.osc and the removal make seven.
    EXPECT_EQ(7, store.saves);
}

TEST_F(RecentFileList, PathsAreKeptAbsolute) {
    AddRecentFile("run.osc");
    AddRecentFile("/x/./y/../z.osc");
    ASSERT_EQ(2u, RecentFiles().size());
    EXPECT_EQ("/x/z.osc", RecentFiles()[0]);
    EXPECT_EQ('/', RecentFiles()[1].front());
    // "/run.osc" is eight characters long, so the check holds in whatever directory the test runs.
    EXPECT_EQ("/run.osc", RecentFiles()[1].substr(RecentFiles()[1].size() - 8));
}

TEST_F(RecentFileList, TheStoredListIsLoadedWithoutGapsOrRepeats) {
    MemoryStore store;
    store.stored = {"/a.osc", "", "/b.osc", "/a.osc", "/c.osc", "/d.osc", "/e.osc"};
    setRecentFileStore(&store);
    LoadRecentFiles();
    // The empty entry and the second /a.osc are dropped before the limit of four applies, so
    // /d.osc still fits.
    EXPECT_EQ((std::vector<std::string>{"/a.osc", "/b.osc", "/c.osc", "/d.osc"}), RecentFiles());
    EXPECT_EQ(0, store.saves);
    setRecentFileStore(nullptr);
    // Without a store, loading empties the list instead of keeping the old one.
    LoadRecentFiles();
    EXPECT_TRUE(RecentFiles().empty());
}

TEST_F(RecentFileList, ItemCaptionsNumberThePathsAndDoubleTheirAmpersands) {
    AddRecentFile("/data/R&D.osc");
    AddRecentFile("/data/b.osc");
    EXPECT_EQ("&1 /data/b.osc", RecentFileCaption(0));
    // A single & marks the access key of a menu item, so one that belongs to the path must be
    // doubled to show.
    EXPECT_EQ("&2 /data/R&&D.osc", RecentFileCaption(1));
    EXPECT_EQ("", RecentFileCaption(2));
}

}  // namespace
