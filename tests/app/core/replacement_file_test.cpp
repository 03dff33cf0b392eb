// A file replaced whole: written pieces appear only at the commit, with the old file's
// permissions; an abandoned or failed replacement leaves the old file and no temporary.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/settings/replacement_file.h"

using core_testing::readFile;
using core_testing::TempDir;
using core_testing::writeFile;
using norvi::ReplacementFile;

namespace {

// Checks that a ReplacementFile gathers its writes in a temporary next to the target and puts that
// in the target's place only at commit(). The calls go in the order constructor, ok(), write(),
// commit(); without the commit the destructor discards what was written. Each test has its own
// TempDir, whose files() listing shows whether a temporary stayed behind.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ReplacementFile, PiecesAppearOnlyAtTheCommitWithTheOldFilesPermissions) {
    TempDir dir;
    const std::string path = dir.file("data.csv");
    writeFile(path, bytes("old contents"));
    ::chmod(path.c_str(), 0640);
    {
        ReplacementFile file(path);
        ASSERT_TRUE(file.ok());
        EXPECT_TRUE(file.write("new ", 4));
        EXPECT_TRUE(file.write("text", 4));
        EXPECT_EQ(bytes("old contents"), readFile(path));
        EXPECT_EQ(2u, dir.files().size());  // the old file and the temporary beside it
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(bytes("new text"), readFile(path));
    EXPECT_EQ(std::vector<std::string>{"data.csv"}, dir.files());
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    // A new file would get 0644, so 0640 here means that the old file's mode was carried over.
    EXPECT_EQ(0640u, st.st_mode & 0777);
}

TEST(ReplacementFile, ANewFileIsReadableByAll) {
    TempDir dir;
    ReplacementFile file(dir.file("new.csv"));
    ASSERT_TRUE(file.write("x", 1) && file.commit());
    struct stat st {};
    ASSERT_EQ(0, ::stat(dir.file("new.csv").c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);
}

TEST(ReplacementFile, AnAbandonedReplacementLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.file("data.csv");
    writeFile(path, bytes("old"));
    {
        // The inner scope ends without a commit, so the destructor must have removed the temporary
        // by the time the directory is listed.
        ReplacementFile file(path);
        file.write("partial", 7);
    }
    EXPECT_EQ(bytes("old"), readFile(path));
    EXPECT_EQ(std::vector<std::string>{"data.csv"}, dir.files());
}

TEST(ReplacementFile, AFileInAMissingDirectoryFailsWithItsReason) {
    TempDir dir;
    ReplacementFile file(dir.file("missing/data.csv"));
    EXPECT_FALSE(file.ok());
    // The constructor already meets the failure and keeps its errno value; write() and commit()
    // afterwards only return false.
    EXPECT_EQ(ENOENT, file.error());
    EXPECT_FALSE(file.write("x", 1));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(dir.files().empty());
}

}  // namespace
