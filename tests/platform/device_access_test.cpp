// The group that gives access to a device: its owning group when that group may read and
// write it and is not the superuser's group.
#include "platform/device_access.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_files.h"

namespace {

// A group other than root's to own the test's file: one this user is a member of.
std::optional<std::pair<gid_t, std::string>> otherGroup() {
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    std::vector<gid_t> candidates(groups, groups + std::max(n, 0));
    candidates.push_back(::getegid());
    if (::geteuid() == 0)
        if (const group* g = ::getgrnam("dialout")) candidates.push_back(g->gr_gid);
    for (gid_t gid : candidates)
        if (gid != 0)
            if (const group* g = ::getgrgid(gid)) return std::make_pair(gid, std::string(g->gr_name));
    return std::nullopt;
}

struct Case {
    mode_t mode;
    bool rootGroup;
    bool named;
};

class DeviceAccessGroup : public ::testing::TestWithParam<Case> {};

TEST_P(DeviceAccessGroup, IsNamedOnlyWhenItMayReadAndWrite) {
    const auto other = otherGroup();
    if (!other && !GetParam().rootGroup) GTEST_SKIP() << "no group other than root's to own a file";
    testing_support::TempDir dir("norvi-access");
    const std::string device = dir.file("ttyUSB0");
    testing_support::writeFile(device, {});
    const gid_t gid = GetParam().rootGroup ? 0 : other->first;
    if (::chown(device.c_str(), ::geteuid(), gid) != 0) GTEST_SKIP() << "cannot give the file to the group";
    ASSERT_EQ(0, ::chmod(device.c_str(), GetParam().mode));
    const auto found = platform::deviceAccessGroup(device);
    if (GetParam().named) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(other->second, *found);
    } else {
        EXPECT_FALSE(found.has_value()) << *found;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceAccessGroup,
                         ::testing::Values(Case{0660, false, true}, Case{0670, false, true},
                                           Case{0640, false, false}, Case{0620, false, false},
                                           Case{0600, false, false}, Case{0660, true, false}));

TEST(DeviceAccess, AMissingDeviceHasNoGroup) {
    EXPECT_FALSE(platform::deviceAccessGroup("/nonexistent/ttyUSB0").has_value());
}

}  // namespace
