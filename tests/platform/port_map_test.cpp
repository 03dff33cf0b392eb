/*
 * Checks how serial port numbers are tied to device paths. A map comes from text such as
 * "3=/dev/pts/7", from a scan of a device directory, or from an environment variable that holds
 * such text. Bad text gives an error message and an empty map, never a partial one. The scan tests
 * build their own directories of plain files, so the results do not depend on the machine's
 * devices.
 */
#include "platform/port_map.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::PortMap;
using Entries = std::map<int, std::string>;

struct GoodMap {
    const char* text;
    Entries entries;
};

class PortMapGoodTest : public ::testing::TestWithParam<GoodMap> {};

TEST_P(PortMapGoodTest, Parses) {
    PortMap::Parsed parsed = PortMap::parse(GetParam().text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.map.entries(), GetParam().entries);
}

// Blank text is a valid map without ports. Spaces and tabs around numbers and paths are dropped,
// leading zeros are accepted, so 007 is port 7, and only the first '=' splits an entry, which
// keeps "/tmp/a b=c" whole.
INSTANTIATE_TEST_SUITE_P(
    Table, PortMapGoodTest,
    ::testing::Values(GoodMap{"", {}}, GoodMap{" \t ", {}},
                      GoodMap{"3=/dev/pts/7,5=/dev/ttyUSB0", {{3, "/dev/pts/7"}, {5, "/dev/ttyUSB0"}}},
                      GoodMap{" 1=/dev/a ,\t256=/dev/b ", {{1, "/dev/a"}, {256, "/dev/b"}}},
                      GoodMap{"12 = /dev/pts/3", {{12, "/dev/pts/3"}}},
                      GoodMap{"007=/dev/x", {{7, "/dev/x"}}},
                      GoodMap{"2=/tmp/a b=c", {{2, "/tmp/a b=c"}}}));

struct BadMap {
    const char* text;
    const char* error;
};

class PortMapBadTest : public ::testing::TestWithParam<BadMap> {};

TEST_P(PortMapBadTest, NamesTheOffendingEntryAndMapsNothing) {
    PortMap::Parsed parsed = PortMap::parse(GetParam().text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error, GetParam().error);
    // One bad entry voids the good ones before it: "1=/dev/a, junk" does not even map port 1.
    EXPECT_TRUE(parsed.map.entries().empty());
}

// Messages quote the entry without the blanks around it, so " junk" is reported as 'junk'. The
// twenty-digit number must be refused as out of range and not wrap into a valid one. A trailing
// comma leaves an empty entry, which is an error although wholly empty text is not.
INSTANTIATE_TEST_SUITE_P(
    Table, PortMapBadTest,
    ::testing::Values(
        BadMap{"x=/dev/a", "bad port map entry 'x=/dev/a': port number must be 1 to 256"},
        BadMap{"0=/dev/a", "bad port map entry '0=/dev/a': port number must be 1 to 256"},
        BadMap{"257=/dev/a", "bad port map entry '257=/dev/a': port number must be 1 to 256"},
        BadMap{"-3=/dev/a", "bad port map entry '-3=/dev/a': port number must be 1 to 256"},
        BadMap{"+3=/dev/a", "bad port map entry '+3=/dev/a': port number must be 1 to 256"},
        BadMap{"3x=/dev/a", "bad port map entry '3x=/dev/a': port number must be 1 to 256"},
        BadMap{"99999999999999999999=/dev/a",
               "bad port map entry '99999999999999999999=/dev/a': port number must be 1 to 256"},
        BadMap{"=/dev/a", "bad port map entry '=/dev/a': port number must be 1 to 256"},
        BadMap{"3=dev/a", "bad port map entry '3=dev/a': path must be absolute"},
        BadMap{"3=", "bad port map entry '3=': path must be absolute"},
        BadMap{"3/dev/a", "bad port map entry '3/dev/a': missing '='"},
        BadMap{"1=/dev/a, junk", "bad port map entry 'junk': missing '='"},
        BadMap{"3=/dev/a,3=/dev/b", "bad port map entry '3=/dev/b': port 3 is mapped twice"},
        BadMap{"3=/dev/a,,4=/dev/b", "bad port map entry '': empty entry"},
        BadMap{"3=/dev/a,", "bad port map entry '': empty entry"}));

TEST(PortMap, PathOfAMappedAndAnUnmappedNumber) {
    PortMap map = PortMap::parse("4=/dev/pts/2").map;
    EXPECT_EQ(map.path(4), "/dev/pts/2");
    EXPECT_EQ(map.path(5), std::nullopt);
}

// A scratch device directory and sysfs tty class of plain files, never real devices.
class PortMapDiscoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char scratch[] = "/tmp/port_map_test_XXXXXX";
        ASSERT_NE(::mkdtemp(scratch), nullptr);
        root = scratch;
        std::filesystem::create_directories(root / "dev");
        std::filesystem::create_directories(root / "tty");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // The temporary stream creates the file and closes it by the end of the statement, so the file
    // is complete before any scan.
    void device(const std::string& name) { std::ofstream(root / "dev" / name).put('\0'); }
    // Adds the entry tty/<name>/device/driver, which marks a ttyS device as a real UART. The USB
    // and ACM names are numbered without it.
    void driver(const std::string& name) {
        std::filesystem::create_directories(root / "tty" / name / "device");
        std::ofstream(root / "tty" / name / "device" / "driver").put('\0');
    }
    PortMap discover() { return PortMap::discover((root / "dev").string(), (root / "tty").string()); }
    std::string dev(const std::string& name) { return (root / "dev" / name).string(); }

    std::filesystem::path root;
};

TEST_F(PortMapDiscoverTest, UartsFirstThenUsbThenAcmEachInNumericOrder) {
    // The names are given out of order and mixed with near misses that lack a plain number after
    // the prefix. Sorting as text would put ttyS10 before ttyS2, so the expected order shows that
    // suffixes are compared as numbers.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB10", "ttyUSB1", "ttyUSB0", "ttyACM2",
                             "ttyACM0", "ttyACMx", "ttyS", "tty", "tty1", "console", "ttyUSB0.old", "ttyUSB-1"})
        device(name);
    for (const char* name : {"ttyS0", "ttyS2", "ttyS10"}) driver(name);  // ttyS1 has no driver
    // Port numbers run on without gaps and do not follow the device suffix: ttyS1 is skipped, so
    // ttyS2 becomes port 2 and ttyS10 port 3.
    EXPECT_EQ(discover().entries(), (Entries{{1, dev("ttyS0")},
                                            {2, dev("ttyS2")},
                                            {3, dev("ttyS10")},
                                            {4, dev("ttyUSB0")},
                                            {5, dev("ttyUSB1")},
                                            {6, dev("ttyUSB10")},
                                            {7, dev("ttyACM0")},
                                            {8, dev("ttyACM2")}}));
}

TEST_F(PortMapDiscoverTest, AdaptersWithoutUartsStartAtOne) {
    device("ttyACM0");
    device("ttyS0");  // no driver: a placeholder, not a UART
    EXPECT_EQ(discover().entries(), (Entries{{1, dev("ttyACM0")}}));
}

TEST_F(PortMapDiscoverTest, NoMoreThan256Numbers) {
    for (int i = 0; i < 300; ++i) device("ttyUSB" + std::to_string(i));
    PortMap map = discover();
    ASSERT_EQ(map.entries().size(), 256u);
    // Ports 1 to 256 take ttyUSB0 to ttyUSB255, and the last 44 of the 300 devices get no number.
    EXPECT_EQ(map.path(256), dev("ttyUSB255"));
}

TEST_F(PortMapDiscoverTest, MissingDirectoryMapsNothing) {
    EXPECT_TRUE(PortMap::discover((root / "absent").string(), (root / "tty").string()).entries().empty());
}

TEST_F(PortMapDiscoverTest, ALiveMapNumbersAnAdapterPluggedInLaterAndForgetsOneUnplugged) {
    device("ttyS0");
    driver("ttyS0");
    // The same object is asked three times while the directory changes, so each answer has to
    // reflect the devices present at that call and not those at construction.
    platform::LivePortMap live((root / "dev").string(), (root / "tty").string());
    EXPECT_EQ(live.current().entries(), (Entries{{1, dev("ttyS0")}}));
    device("ttyUSB0");
    EXPECT_EQ(live.current().entries(), (Entries{{1, dev("ttyS0")}, {2, dev("ttyUSB0")}}));
    std::filesystem::remove(root / "dev" / "ttyUSB0");
    EXPECT_EQ(live.current().entries(), (Entries{{1, dev("ttyS0")}}));
}

struct DeviceName {
    const char* name;
    bool serial;
};

class SerialDeviceNames : public ::testing::TestWithParam<DeviceName> {};

TEST_P(SerialDeviceNames, AreTheNamesDiscoveryNumbers) {
    EXPECT_EQ(GetParam().serial, PortMap::isSerialDeviceName(GetParam().name)) << GetParam().name;
}

// A known prefix needs digits after it and nothing behind them. The number of digits is limited
// too: two pass, seven do not.
INSTANTIATE_TEST_SUITE_P(Table, SerialDeviceNames,
                         ::testing::Values(DeviceName{"ttyS0", true}, DeviceName{"ttyUSB12", true},
                                           DeviceName{"ttyACM0", true}, DeviceName{"ttyUSB", false},
                                           DeviceName{"ttyUSB0.old", false}, DeviceName{"tty1", false},
                                           DeviceName{"ttyAMA0", false}, DeviceName{"ttyUSB1234567", false},
                                           DeviceName{"null", false}, DeviceName{"", false}));

TEST(PortMapEnvironment, AGoodVariableIsTheWholeMap) {
    ::setenv(platform::kPortMapVariable, "9=/dev/pts/42", 1);
    // Exact equality shows that devices found on the machine are not added to the map from the
    // variable.
    EXPECT_EQ(PortMap::fromEnvironment().entries(), (Entries{{9, "/dev/pts/42"}}));
    ::setenv(platform::kPortMapVariable, "", 1);  // set but empty: no port at all, no discovery
    EXPECT_TRUE(PortMap::fromEnvironment().entries().empty());
    ::unsetenv(platform::kPortMapVariable);
}

TEST(PortMapEnvironment, ABadVariableIsReportedOnceAndMapsNothing) {
    static int run = 0;  // a new bad map at every repetition of the test in one process
    // The counter makes the bad text differ on each repetition, so a report already made for an
    // earlier run does not silence this one.
    std::string junk = "x" + std::to_string(++run);
    ::setenv(platform::kPortMapVariable, ("9=/dev/pts/42," + junk).c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(PortMap::fromEnvironment().entries().empty());
    // The second call with the same text must map nothing again but print nothing more; the exact
    // comparison below would fail on a repeated message.
    EXPECT_TRUE(PortMap::fromEnvironment().entries().empty());
    std::string printed = ::testing::internal::GetCapturedStderr();
    ::unsetenv(platform::kPortMapVariable);
    EXPECT_EQ(printed, "NORVI_PORT_MAP: bad port map entry '" + junk + "': missing '='; no serial port is mapped\n");
}

}  // namespace
