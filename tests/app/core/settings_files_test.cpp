// The settings files: the 1032-byte model file at its offsets, PortIndex.cfg, the first
// run, short files, values kept in range, and replacing a file without losing it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "support/file_size_limit.h"

using core_testing::CoreTest;
using core_testing::readFile;
using core_testing::writeFile;
using namespace norvi;

namespace {

// Checks the two settings files against the globals they hold: g_settings is saved as one
// 1032-byte image under the name passed in, and the port marks go to PortIndex.cfg. LoadSettings
// picks its file by modelName, sets the language before reading and also loads the port marks the
// first time it runs. Tests build file images with le32 and put, then compare through slice and
// blockBytes. Results of 1 and 0 report success and failure, except that LoadPortIndex gives 1
// even when it reads nothing.
constexpr size_t kBlock = 1032;

// Low byte first, as the files store their numbers: 250 becomes FA 00 00 00.
std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t offset, size_t n) {
    // A range past the end gives an empty vector, so a file that is too short fails the comparison
    // instead of being read out of bounds.
    if (offset + n > bytes.size()) return {};
    return {bytes.begin() + long(offset), bytes.begin() + long(offset + n)};
}

// There is no bounds check here: offset plus the value's size must lie within bytes.
void put(std::vector<uint8_t>& bytes, size_t offset, const std::vector<uint8_t>& value) {
    std::copy(value.begin(), value.end(), bytes.begin() + long(offset));
}

// The block exactly as it lies in memory. It can be compared with a file directly because the file
// is the same image, with the fields at the same offsets.
std::vector<uint8_t> blockBytes() {
    const auto* p = reinterpret_cast<const uint8_t*>(&g_settings);
    return {p, p + sizeof g_settings};
}

}  // namespace

using testing_support::FileSizeLimit;

using SettingsFiles = CoreTest;

TEST_F(SettingsFiles, FirstRunInAnEmptyDirectory) {
    // All fields start at zero, so the language 1 expected below can only come from LoadSettings.
    std::memset(&g_settings, 0, sizeof g_settings);
    // The 0 says that no model file was read; the block is usable all the same.
    EXPECT_EQ(0, LoadSettings());
    std::vector<uint8_t> expected(kBlock, 0);
    expected[0] = 1;  // language English, everything else zero
    EXPECT_EQ(expected, blockBytes());

    EXPECT_EQ(1, SavePortIndex());
    EXPECT_EQ(1, SaveModelSettings("Norvi"));
    EXPECT_EQ((std::vector<std::string>{"Norvi.cfg", "PortIndex.cfg"}), dir.files());
    EXPECT_EQ(expected, readFile(dir.file("Norvi.cfg")));
    EXPECT_EQ(std::vector<uint8_t>(256, 0), readFile(dir.file("PortIndex.cfg")));
}

TEST_F(SettingsFiles, ProgramDirIsTheCurrentDirectoryAtTheFirstLoadAndStaysSo) {
    core_testing::TempDir other;
    const auto before = std::filesystem::current_path();
    // Resetting this state and the directory makes the next LoadSettings count as the first of the
    // run.
    g_settingsFiles = {};
    programDir.clear();
    std::filesystem::current_path(dir.path());
    LoadSettings();
    std::filesystem::current_path(other.path());
    // The second load starts from another current directory and must not move programDir there.
    LoadSettings();
    // The current directory belongs to the whole process, so it is put back before the check and
    // before the temporary directories go away.
    std::filesystem::current_path(before);
    // Both sides are resolved first, since the path of a temporary directory may contain symbolic
    // links.
    EXPECT_EQ(std::filesystem::canonical(dir.path()), std::filesystem::canonical(programDir));
}

// Most fields get values whose bytes differ from their neighbours', and arrays are marked at their
// first or last entry, so a shifted field or a swapped byte order shows up.
TEST_F(SettingsFiles, SaveWritesTheBlockAtItsOffsets) {
    g_settings.language = 0x04030201;
    g_settings.background = 1;
    g_settings.autoSave = 0x0A0B0C0D;
    // This flag makes the save copy HeightExtent into savedHeightExtent, which the test does not
    // set itself.
    g_display.voltsIndexed = 1;
    for (int c = 0; c < 8; ++c) g_drives.HeightExtent[c] = 0x100 + c;
    g_settings.reserved44 = 0x2C2C2C2C;
    g_settings.deviceCode = 0x20413235;
    g_settings.customMultiple[0] = 0x11223344;
    g_settings.customMultiple[8] = 0x55667788;
    g_settings.customDivisor[0] = 1000;
    std::strcpy(g_settings.customTitle[0], "Pressure");
    std::strcpy(g_settings.customTitle[8], "Last");
    std::strcpy(g_settings.customUnits[1], "kPa");
    g_settings.selectedCustomChannel = 3;
    g_settings.legendShown = -1;
    g_settings.customAdd[0] = -2;
    g_settings.customSubtract[8] = 500;
    g_settings.lineWidth = 3;
    g_settings.spectrumOn[7] = 1;
    g_settings.rememberSettings = 1;
    g_settings.probeFactor[0] = 10;
    g_settings.lastNetDevice.Mac[0] = 0xA5;
    g_settings.lastNetDevice.DeviceName[35] = 'z';
    g_settings.reserved664[0] = 0x66;
    g_settings.reserved664[366] = 0x77;
    g_settings.MinDataCyc = -3;

    ASSERT_EQ(1, SaveModelSettings("Zelk-52A"));
    const std::vector<uint8_t> f = readFile(dir.file("Zelk-52A.cfg"));
    ASSERT_EQ(kBlock, f.size());
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04}), slice(f, 0, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x00, 0x00, 0x00}), slice(f, 4, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}), slice(f, 8, 4));
    for (int c = 0; c < 8; ++c)  // savedHeightExtent from HeightExtent on an indexed model
        EXPECT_EQ((std::vector<uint8_t>{uint8_t(c), 0x01, 0x00, 0x00}), slice(f, 12 + 4 * c, 4)) << c;
    EXPECT_EQ((std::vector<uint8_t>{0x2C, 0x2C, 0x2C, 0x2C}), slice(f, 44, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x35, 0x32, 0x41, 0x20}), slice(f, 48, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}), slice(f, 52, 4));
    // Entry 8 of nine: 52 + 8 x 4 = 84, right before the divisors at 88.
    EXPECT_EQ((std::vector<uint8_t>{0x88, 0x77, 0x66, 0x55}), slice(f, 52 + 32, 4));
    EXPECT_EQ((std::vector<uint8_t>{0xE8, 0x03, 0x00, 0x00}), slice(f, 88, 4));
    EXPECT_EQ((std::vector<uint8_t>{'P', 'r', 'e', 's', 's', 'u', 'r', 'e', 0}), slice(f, 124, 9));
    // Titles take 16 bytes each, so the ninth starts at 124 + 8 x 16 = 252.
    EXPECT_EQ((std::vector<uint8_t>{'L', 'a', 's', 't', 0}), slice(f, 124 + 128, 5));
    EXPECT_EQ((std::vector<uint8_t>{'k', 'P', 'a', 0}), slice(f, 268 + 16, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x03, 0x00, 0x00, 0x00}), slice(f, 412, 4));
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}), slice(f, 416, 4));
    // Negative numbers are stored in two's complement: -2 is FE FF FF FF.
    EXPECT_EQ((std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}), slice(f, 420, 4));
    EXPECT_EQ((std::vector<uint8_t>{0xF4, 0x01, 0x00, 0x00}), slice(f, 456 + 32, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x03, 0x00, 0x00, 0x00}), slice(f, 492, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x00, 0x00, 0x00}), slice(f, 496 + 28, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x00, 0x00, 0x00}), slice(f, 532, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x0A, 0x00, 0x00, 0x00}), slice(f, 536, 4));
    EXPECT_EQ(0xA5, f[572]);
    // The last character of the device name, at 572 + 56 + 35 = 663, touches the reserved bytes
    // that start at 664.
    EXPECT_EQ('z', f[572 + 56 + 35]);
    EXPECT_EQ(0x66, f[664]);
    EXPECT_EQ(0x77, f[1030]);
    // MinDataCyc is a single signed byte at the very end of the block: -3 is FD.
    EXPECT_EQ(0xFD, f[1031]);
}

TEST_F(SettingsFiles, SavedVoltsAreZeroWhenVoltsAreNotIndexed) {
    g_display.voltsIndexed = 0;
    for (int c = 0; c < 8; ++c) {
        g_drives.HeightExtent[c] = 5;
        // The 7 left over from before shows that saving clears the field, rather than merely not
        // copying the 5 from HeightExtent.
        g_settings.savedHeightExtent[c] = 7;
    }
    ASSERT_EQ(1, SaveModelSettings("Norvi"));
    EXPECT_EQ(std::vector<uint8_t>(32, 0), slice(readFile(dir.file("Norvi.cfg")), 12, 32));
}

TEST_F(SettingsFiles, LoadReadsTheModelFileWithLanguageSetFirst) {
    std::vector<uint8_t> f(kBlock, 0);
    put(f, 0, le32(2));
    put(f, 4, le32(1));
    put(f, 48, le32(0x20423235));
    // Entry 1 of the divisors; the probe factor below is entry 2, at 536 + 2 x 4.
    put(f, 88 + 4, le32(250));
    put(f, 492, le32(4));
    put(f, 536 + 8, le32(100));
    f[1031] = 40;
    // The name selects the file, so it has to be set before LoadSettings.
    modelName = "Zelk-52B";
    writeFile(dir.file("Zelk-52B.cfg"), f);
    g_settings.language = 0;

    EXPECT_EQ(1, LoadSettings());
    EXPECT_EQ(2, g_settings.language);
    EXPECT_EQ(1, g_settings.background);
    EXPECT_EQ(0x20423235, g_settings.deviceCode);
    EXPECT_EQ(250u, g_settings.customDivisor[1]);
    EXPECT_EQ(4, g_settings.lineWidth);
    EXPECT_EQ(100, g_settings.probeFactor[2]);
    EXPECT_EQ(40, g_settings.MinDataCyc);

    // Without a file the block stays, except that language is set to 1 first.
    modelName = "Zelk-21A";
    EXPECT_EQ(0, LoadSettings());
    EXPECT_EQ(1, g_settings.language);
    // The line width from the previous model's file is still there, since nothing was read over
    // it.
    EXPECT_EQ(4, g_settings.lineWidth);
}

TEST_F(SettingsFiles, AShortModelFileFailsButItsBytesAreInTheBlock) {
    // Only the last byte is missing, and that byte is MinDataCyc.
    std::vector<uint8_t> f(kBlock - 1);
    // Setting the top bit keeps every byte away from zero, so a byte that was not copied stands
    // out from a cleared block.
    for (size_t i = 0; i < f.size(); ++i) f[i] = uint8_t(0x80 | (i * 7));
    // Values the block keeps as read (checked fields hold values in their ranges).
    put(f, 0, le32(2));
    put(f, 4, le32(0));
    for (int c = 0; c < 8; ++c) put(f, 12 + 4 * c, le32(uint32_t(c)));
    for (int c = 0; c < 9; ++c) {
        // Texts are cut to ten characters on loading, so bytes 10 to 15 of each are zero here to
        // come through unchanged.
        std::fill(f.begin() + 124 + 16 * c + 10, f.begin() + 124 + 16 * c + 16, 0);
        std::fill(f.begin() + 268 + 16 * c + 10, f.begin() + 268 + 16 * c + 16, 0);
    }
    put(f, 412, le32(5));
    put(f, 492, le32(2));
    writeFile(dir.file("Norvi.cfg"), f);
    // A value the file cannot supply, to show that the field beyond the short file's end keeps
    // what it had.
    g_settings.MinDataCyc = 33;

    EXPECT_EQ(0, LoadSettings());
    const std::vector<uint8_t> block = blockBytes();
    EXPECT_EQ(f, slice(block, 0, kBlock - 1));
    EXPECT_EQ(33, g_settings.MinDataCyc);
}

TEST_F(SettingsFiles, ValuesUsedAsIndicesAreKeptInRange) {
    // The pointer to member lets one loop check any of the int32_t fields.
    struct Case { size_t offset; uint32_t stored; int32_t ModelSettings::*field; int32_t expected; };
    const Case cases[] = {
        {0, 7, &ModelSettings::language, 0},
        {0, 0xFFFFFFFF, &ModelSettings::language, 0},
        {4, 2, &ModelSettings::background, 0},
        {4, 0xFFFFFFFF, &ModelSettings::background, 0},
        {412, 8, &ModelSettings::selectedCustomChannel, 0},
        {412, 0xFFFFFFFE, &ModelSettings::selectedCustomChannel, 0},
        {412, 7, &ModelSettings::selectedCustomChannel, 7},
        {492, 5, &ModelSettings::lineWidth, 0},
        {492, 0xFFFFFFFF, &ModelSettings::lineWidth, 0},
        {492, 4, &ModelSettings::lineWidth, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f(kBlock, 0);
        put(f, c.offset, le32(c.stored));
        writeFile(dir.file("Norvi.cfg"), f);
        ASSERT_EQ(1, LoadSettings());
        EXPECT_EQ(c.expected, g_settings.*c.field) << "offset " << c.offset << " value " << c.stored;
    }

    std::vector<uint8_t> f(kBlock, 0);
    put(f, 12, le32(40));              // beyond the volts table
    put(f, 16, le32(39));              // its last entry
    // The lowest negative 32-bit number: a check of the upper bound alone would let it through as
    // an index.
    put(f, 20, le32(0x80000000));
    std::fill(f.begin() + 124, f.begin() + 140, 'T');  // a title without its NUL
    std::fill(f.begin() + 268 + 16 * 8, f.begin() + 268 + 16 * 9, 'U');
    writeFile(dir.file("Norvi.cfg"), f);
    ASSERT_EQ(1, LoadSettings());
    EXPECT_EQ(0, g_settings.savedHeightExtent[0]);
    EXPECT_EQ(39, g_settings.savedHeightExtent[1]);
    EXPECT_EQ(0, g_settings.savedHeightExtent[2]);
    // All 16 bytes were T; the loaded title is cut to ten characters and ended with a NUL.
    EXPECT_STREQ("TTTTTTTTTT", g_settings.customTitle[0]);
    EXPECT_STREQ("UUUUUUUUUU", g_settings.customUnits[8]);
}

TEST_F(SettingsFiles, PortIndexHoldsEntries0To254AndAZeroByte) {
    for (int i = 0; i < 256; ++i) g_drives.PortMark[i] = uint8_t(i * 7 + 1);
    // Byte 255 of the file must be zero whatever this entry holds.
    g_drives.PortMark[255] = 0xAA;
    ASSERT_EQ(1, SavePortIndex());
    const std::vector<uint8_t> f = readFile(dir.file("PortIndex.cfg"));
    ASSERT_EQ(256u, f.size());
    for (int i = 0; i < 255; ++i) EXPECT_EQ(uint8_t(i * 7 + 1), f[i]) << i;
    EXPECT_EQ(0, f[255]);
}

TEST_F(SettingsFiles, LoadPortIndexIgnoresByte255AndShortFiles) {
    std::vector<uint8_t> f(256);
    for (int i = 0; i < 256; ++i) f[i] = i % 3 == 0 ? 0xAA : 0;
    f[255] = 0x55;
    writeFile(dir.file("PortIndex.cfg"), f);
    // A mark that differs from the file's last byte, to show that loading leaves entry 255 alone.
    g_drives.PortMark[255] = 0x33;
    EXPECT_EQ(1, LoadPortIndex());
    for (int i = 0; i < 255; ++i) EXPECT_EQ(f[i], g_drives.PortMark[i]) << i;
    EXPECT_EQ(0x33, g_drives.PortMark[255]);

    // One byte short of 256: none of it is taken, and the marks of the earlier load stay, 0xAA at
    // multiples of three and 0 elsewhere.
    writeFile(dir.file("PortIndex.cfg"), std::vector<uint8_t>(255, 0x11));
    EXPECT_EQ(1, LoadPortIndex());
    EXPECT_EQ(0xAA, g_drives.PortMark[0]);
    EXPECT_EQ(0x00, g_drives.PortMark[1]);

    std::filesystem::remove(dir.file("PortIndex.cfg"));
    // A missing file also gives 1, so the result does not tell whether marks were read.
    EXPECT_EQ(1, LoadPortIndex());
    EXPECT_EQ(0xAA, g_drives.PortMark[3]);
}

TEST_F(SettingsFiles, AFifoInPlaceOfEitherFileIsRefusedAtOnce) {
    // Nobody writes to these FIFOs: a reader that opened them would block for good.
    ASSERT_EQ(0, mkfifo(dir.file("Norvi.cfg").c_str(), 0600));
    ASSERT_EQ(0, mkfifo(dir.file("PortIndex.cfg").c_str(), 0600));
    g_drives.PortMark[4] = 0x5A;
    g_settings.background = 1;
    // As the first load of the run this tries PortIndex.cfg as well, so it meets both FIFOs.
    EXPECT_EQ(0, LoadSettings());
    // The language is set before the file is opened, so it changes even though the load fails.
    EXPECT_EQ(1, g_settings.language);
    EXPECT_EQ(1, g_settings.background);
    EXPECT_EQ(0x5A, g_drives.PortMark[4]);
    EXPECT_EQ(1, LoadPortIndex());
    EXPECT_EQ(0x5A, g_drives.PortMark[4]);
}

TEST_F(SettingsFiles, TheFirstLoadOfTheRunReadsThePortIndexOnce) {
    writeFile(dir.file("PortIndex.cfg"), std::vector<uint8_t>(256, 0xAA));
    LoadSettings();
    EXPECT_EQ(0xAA, g_drives.PortMark[17]);
    // Cleared by hand: a second reading of the file would bring 0xAA back.
    g_drives.PortMark[17] = 0;
    LoadSettings();
    EXPECT_EQ(0, g_drives.PortMark[17]);
}

TEST_F(SettingsFiles, SavingReplacesALongerFileWhole) {
    // Longer than the block, so writing over it in place would leave bytes after 1032.
    writeFile(dir.file("Norvi.cfg"), std::vector<uint8_t>(4000, 0xEE));
    chmod(dir.file("Norvi.cfg").c_str(), 0600);
    ASSERT_EQ(1, SaveModelSettings("Norvi"));
    EXPECT_EQ(blockBytes(), readFile(dir.file("Norvi.cfg")));
    struct stat st {};
    ASSERT_EQ(0, stat(dir.file("Norvi.cfg").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ((std::vector<std::string>{"Norvi.cfg"}), dir.files());
}

TEST_F(SettingsFiles, AFailedWriteKeepsTheOldFileAndLeavesNoPartialOne) {
    const std::vector<uint8_t> oldModel(kBlock, 0x5C);
    const std::vector<uint8_t> oldPorts(256, 0xAA);
    writeFile(dir.file("Norvi.cfg"), oldModel);
    writeFile(dir.file("PortIndex.cfg"), oldPorts);
    g_settings.lineWidth = 2;
    {
        // Less than either file needs, 1032 and 256 bytes, so both writes stop partway.
        const FileSizeLimit limit(100);
        EXPECT_EQ(0, SaveModelSettings("Norvi"));
        EXPECT_EQ(0, SavePortIndex());
    }
    EXPECT_EQ(oldModel, readFile(dir.file("Norvi.cfg")));
    EXPECT_EQ(oldPorts, readFile(dir.file("PortIndex.cfg")));
    EXPECT_EQ((std::vector<std::string>{"Norvi.cfg", "PortIndex.cfg"}), dir.files());
}

TEST_F(SettingsFiles, AnUnwritableDirectoryKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
    const std::vector<uint8_t> oldModel(kBlock, 0x5C);
    writeFile(dir.file("Norvi.cfg"), oldModel);
    // Without write permission on the directory no temporary can be created in it, although the
    // old file itself could still be written.
    chmod(dir.path().c_str(), 0500);
    EXPECT_EQ(0, SaveModelSettings("Norvi"));
    // Write permission comes back before the checks, so the directory can be removed afterwards.
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(oldModel, readFile(dir.file("Norvi.cfg")));
    EXPECT_EQ((std::vector<std::string>{"Norvi.cfg"}), dir.files());
}

TEST_F(SettingsFiles, NamesThatCannotBeSavedFail) {
    EXPECT_EQ(0, SaveModelSettings(""));
    // The name becomes part of a path, so one that leads out of the program directory is refused.
    EXPECT_EQ(0, SaveModelSettings("../Norvi"));
    setProgramDir(dir.file("missing"));
    EXPECT_EQ(0, SaveModelSettings("Norvi"));
    EXPECT_EQ(0, SavePortIndex());
    // The failed saves neither create the missing directory nor write anywhere else in this one.
    EXPECT_TRUE(dir.files().empty());
}
