// The watch for serial devices that appear later: a watched path created (as a symlink,
// the way a test maps a pseudo-terminal), moved into place or given new permissions is
// reported once; other names, and paths of directories that do not exist, are not.
#include "platform/serial_device_watch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_files.h"

namespace {

using platform::SerialDeviceWatch;
using Paths = std::vector<std::string>;

struct ScratchDir : testing_support::TempDir {
    ScratchDir() : testing_support::TempDir("norvi-watch") {}
    void touch(const std::string& name) const { testing_support::writeFile(file(name), {1}); }
};

TEST(SerialDeviceWatch, AMappedPathThatAppearsIsReportedOnce) {
    ScratchDir dir;
    auto watch = SerialDeviceWatch::forPaths({dir.file("com1"), dir.file("com2")});
    ASSERT_TRUE(watch->watching());
    EXPECT_EQ(Paths{}, watch->takeAppeared());

    dir.touch("other");  // not mapped
    ASSERT_EQ(0, ::symlink("/dev/null", dir.file("com2").c_str()));
    EXPECT_EQ(Paths{dir.file("com2")}, watch->takeAppeared());
    EXPECT_EQ(Paths{}, watch->takeAppeared());  // told once

    dir.touch("staged");
    ASSERT_EQ(0, ::rename(dir.file("staged").c_str(), dir.file("com1").c_str()));
    ASSERT_EQ(0, ::chmod(dir.file("com1").c_str(), 0600));  // the same path again: one entry
    EXPECT_EQ(Paths{dir.file("com1")}, watch->takeAppeared());
}

TEST(SerialDeviceWatch, NewPermissionsOfAnExistingDeviceCount) {
    ScratchDir dir;
    dir.touch("ttyUSB0");
    auto watch = SerialDeviceWatch::forPaths({dir.file("ttyUSB0")});
    ASSERT_EQ(0, ::chmod(dir.file("ttyUSB0").c_str(), 0660));  // udev has set the group's access
    EXPECT_EQ(Paths{dir.file("ttyUSB0")}, watch->takeAppeared());
}

TEST(SerialDeviceWatch, ADeviceDirectoryReportsSerialDeviceNamesOnly) {
    ScratchDir dir;
    auto watch = SerialDeviceWatch::forDevices(dir.path());
    ASSERT_TRUE(watch->watching());
    for (const char* name : {"ttyUSB0", "null", "ttyACM12", "ttyUSB", "ttyS3", "ttyUSBx", "sda1"}) dir.touch(name);
    EXPECT_EQ((Paths{dir.file("ttyUSB0"), dir.file("ttyACM12"), dir.file("ttyS3")}), watch->takeAppeared());
}

TEST(SerialDeviceWatch, APathInAMissingDirectoryIsNotWatched) {
    ScratchDir dir;
    auto watch = SerialDeviceWatch::forPaths({dir.file("missing/com1"), "relative", "/"});
    EXPECT_FALSE(watch->watching());
    EXPECT_EQ(Paths{}, watch->takeAppeared());
}

TEST(SerialDeviceWatch, WithThePortMapSetOnlyItsPathsCount) {
    ScratchDir dir;
    const char* before = std::getenv("NORVI_PORT_MAP");
    const std::string saved = before ? before : "";
    ::setenv("NORVI_PORT_MAP", ("4=" + dir.file("ttyUSB7")).c_str(), 1);
    auto watch = SerialDeviceWatch::forPortMap(dir.path());  // not the device directory's names
    ::setenv("NORVI_PORT_MAP", saved.c_str(), 1);
    dir.touch("ttyUSB1");
    dir.touch("ttyUSB7");
    EXPECT_EQ(Paths{dir.file("ttyUSB7")}, watch->takeAppeared());
}

TEST(SerialDeviceWatch, AnEmptyPortMapWatchesNothing) {
    ScratchDir dir;
    const char* before = std::getenv("NORVI_PORT_MAP");
    const std::string saved = before ? before : "";
    ::setenv("NORVI_PORT_MAP", "", 1);
    auto watch = SerialDeviceWatch::forPortMap(dir.path());
    ::setenv("NORVI_PORT_MAP", saved.c_str(), 1);
    dir.touch("ttyUSB0");
    EXPECT_FALSE(watch->watching());
    EXPECT_EQ(Paths{}, watch->takeAppeared());
}

}  // namespace
