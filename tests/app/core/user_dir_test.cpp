// The program directory of a start from the desktop menu: the user's data folder of the
// XDG base directory rules, made with its missing parents (mode 0700) when missing.
#include "core/settings/user_dir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_files.h"

namespace {

using norvi::MakeDirectories;
using norvi::UserProgramDir;

// One table row: the two environment values as UserProgramDir receives them, where nullptr stands
// for an unset variable, and the directory expected.
struct Place {
    const char* xdgDataHome;
    const char* home;
    const char* dir;
};

class UserDirectory : public ::testing::TestWithParam<Place> {};

TEST_P(UserDirectory, FollowsTheXdgRules) {
    EXPECT_EQ(GetParam().dir, UserProgramDir(GetParam().xdgDataHome, GetParam().home));
}

// Only an absolute XDG data folder is used; unset, empty and relative values all fall back to
// .local/share under the home folder.
INSTANTIATE_TEST_SUITE_P(
    Table, UserDirectory,
    ::testing::Values(Place{"/data/me", "/home/me", "/data/me/NorviOscillograph"},
                      Place{nullptr, "/home/me", "/home/me/.local/share/NorviOscillograph"},
                      Place{"", "/home/me", "/home/me/.local/share/NorviOscillograph"},
                      Place{"relative/share", "/home/me", "/home/me/.local/share/NorviOscillograph"}));

TEST(UserDirectory, WithoutHomeThePasswordDatabaseNamesIt) {
    // The result depends on the account running the test, so only its form is checked: an absolute
    // path holding the usual tail.
    const std::string dir = UserProgramDir(nullptr, nullptr);
    EXPECT_EQ(0u, dir.rfind('/', 0)) << dir;
    EXPECT_EQ(dir, UserProgramDir(nullptr, ""));
    EXPECT_NE(std::string::npos, dir.find("/.local/share/NorviOscillograph")) << dir;
}

mode_t modeOf(const std::string& path) {
    // A failed stat returns 07777, which equals none of the modes expected below, so a missing
    // folder fails the comparison.
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 07777;
}

TEST(MakeDirectories, MakesTheMissingFoldersPrivateAndKeepsExistingOnes) {
    testing_support::TempDir scratch("norvi-userdir");
    // Set to a mode other than 0700, so that a change to the existing parent would be noticed.
    ASSERT_EQ(0, ::chmod(scratch.path().c_str(), 0755));
    const std::string dir = scratch.file(".local/share/NorviOscillograph");
    // An empty string means success; any other result is the error text.
    EXPECT_EQ("", MakeDirectories(dir));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(0700u, modeOf(dir));
    EXPECT_EQ(0700u, modeOf(scratch.file(".local")));
    EXPECT_EQ(0755u, modeOf(scratch.path()));  // an existing folder keeps its mode
    EXPECT_EQ("", MakeDirectories(dir));       // there already
    EXPECT_EQ(0700u, modeOf(dir));
}

TEST(MakeDirectories, AFileInTheWayIsReported) {
    testing_support::TempDir scratch("norvi-userdir");
    // A plain file stands where a parent folder is needed, so the directory cannot be made.
    testing_support::writeFile(scratch.file("share"), {1});
    const std::string error = MakeDirectories(scratch.file("share/NorviOscillograph"));
    // rfind with position 0 tests for a prefix: the message has to begin with the path.
    EXPECT_EQ(0u, error.rfind(scratch.file("share"), 0)) << error;
}

}  // namespace
