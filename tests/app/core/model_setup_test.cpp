// Device identification and model set-up: channel counts, settings files by model name,
// device codes, the model table, the Zelk-43B and Zelk-53 configuration bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "common/relaxed.h"
#include "core/device/model_setup.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

using core_testing::CoreTest;
using core_testing::setDeviceName;
using namespace norvi;

namespace {

// A link that the library reports as committed (a network link), with the device answered.
void linkUp() {
    // Both values count: with LinkKind 2 but AcqMode 0, IdentifyDevice returns 0, as
    // WithoutADeviceNothingIsSetUp checks.
    storeRelaxed(g_drives.LinkKind, 2);
    storeRelaxed(g_drives.AcqMode, 1);
}

// The device's configuration: A = flags byte, B = scale byte, W = capability (VoltsSpec).
void configure(uint8_t a, uint8_t b, int32_t w) {
    // The flags byte holds the number of digital channels from bit 2 upwards. The scale byte below
    // holds the default volts index above its low three bits and a power of ten in them, so 0x2A
    // reads as index 5 and 10^2.
    storeRelaxed(g_drives.DeviceInfo[10], a);
    storeRelaxed(g_drives.DeviceInfo[11], b);
    storeRelaxed(g_drives.VoltsSpec, w);
}

// Copies the entries so that one comparison covers order and values; count must stay within the
// table's room.
std::vector<int32_t> voltsEntries(int count) { return {voltsTable.values, voltsTable.values + count}; }
// Takes the table's whole room, not just the usable part, so the zeros behind a short list are
// compared as well.
std::vector<int32_t> factorEntries() { return {factorTable.values, factorTable.values + kFactorTableRoom}; }

}  // namespace

using Identification = CoreTest;

// Counted from zero, character five is the digit after the hyphen. It is held to 1..8: '0' gives
// one channel and '9' gives eight.
TEST_F(Identification, ChannelCountComesFromCharacterFive) {
    struct Case { const char* name; int channels; };
    const Case cases[] = {
        {"Zelk-81A  ", 8}, {"Zelk-21A  ", 2}, {"Zelk-01A  ", 1}, {"Zelk-91A  ", 8},
        {"Zelk-43B  ", 4}, {"Zelk-52A  ", 5}, {"Zelk-11A  ", 1},
    };
    for (const Case& c : cases) {
        // TearDown goes first because gtest has already run SetUp for this test. The pairs stay
        // balanced that way, and gtest's own TearDown closes the last round.
        CoreTest::TearDown();  // each device on a program just started
        CoreTest::SetUp();
        linkUp();
        setDeviceName(c.name);
        ASSERT_EQ(1, IdentifyDevice()) << c.name;
        EXPECT_EQ(c.channels, g_drives.ChannelCount) << c.name;
        EXPECT_EQ(c.channels, g_drives.DeviceChannels) << c.name;
        for (int ch = 0; ch < 8; ++ch) {
            // Elements 41 to 48 are the zero markers and 49 to 56 the trigger markers, one per
            // channel. With Zelk-21A only 41, 42, 49 and 50 get state 3; the others must be 0.
            const int expected = ch < c.channels ? 3 : 0;
            EXPECT_EQ(expected, ScreenElementTable[41 + ch].state) << c.name << " zero marker " << ch;
            EXPECT_EQ(expected, ScreenElementTable[49 + ch].state) << c.name << " trigger marker " << ch;
        }
    }
}

// Blanks are dropped wherever they stand, so a character after the gap joins the name. The
// placeholder turns into Norvi only when nothing follows it: "Zelk-XXX 1" keeps a name of its own.
TEST_F(Identification, ModelNameDropsBlanksAndThePlaceholderMeansNorvi) {
    struct Case { const char* name; const char* model; };
    const Case cases[] = {
        {"Zelk-XXX  ", "Norvi"},
        {"Zelk-52A  ", "Zelk-52A"},
        {"Zelk-43B 7", "Zelk-43B7"},
        {"Zelk-XXX 1", "Zelk-XXX1"},
        {"Zelk-5/A ", "Zelk-5_A"},  // a device letter that cannot stand in a file name
    };
    for (const Case& c : cases) {
        linkUp();
        setDeviceName(c.name);
        IdentifyDevice();
        // deviceName keeps the raw text with its blanks, because later steps pick characters by
        // position. Only modelName, which becomes a file name, is cleaned.
        EXPECT_EQ(c.name, deviceName);
        EXPECT_EQ(c.model, modelName) << c.name;
    }
}

// The two files differ in lineWidth alone, so the value found afterwards tells which file was
// loaded.
TEST_F(Identification, ThePlaceholderNameUsesNorviCfg) {
    // The settings file is a raw image of ModelSettings. The byte offsets used in these tests must
    // move along with any change to that structure's layout.
    std::vector<uint8_t> block(sizeof(ModelSettings), 0);
    block[492] = 3;  // lineWidth
    core_testing::writeFile(dir.file("Norvi.cfg"), block);
    block[492] = 2;
    core_testing::writeFile(dir.file("Zelk-52A.cfg"), block);

    linkUp();
    setDeviceName("Zelk-XXX  ");
    ASSERT_EQ(1, IdentifyDevice());
    EXPECT_EQ(3, g_settings.lineWidth);

    // Nothing is reset between the two calls, so the 2 also shows that identifying another model
    // replaces settings loaded before.
    setDeviceName("Zelk-52A  ");
    ASSERT_EQ(1, IdentifyDevice());
    EXPECT_EQ(2, g_settings.lineWidth);
}

// A failed identification still fills in both names, but the channel count stays at 8 although the
// name's digit says 2.
TEST_F(Identification, WithoutADeviceNothingIsSetUp) {
    setDeviceName("Zelk-21A  ");
    storeRelaxed(g_drives.LinkKind, 0);  // ConnectComPortC searches and finds nothing
    EXPECT_EQ(0, IdentifyDevice());
    EXPECT_EQ("Zelk-21A  ", deviceName);
    EXPECT_EQ("Zelk-21A", modelName);
    EXPECT_EQ(8, g_drives.ChannelCount);

    storeRelaxed(g_drives.LinkKind, 2);
    storeRelaxed(g_drives.AcqMode, 0);  // committed, but no device answered
    EXPECT_EQ(0, IdentifyDevice());
    EXPECT_EQ(8, g_drives.ChannelCount);
    // Had the row of Zelk-21A been applied, the limit would be 10000.
    EXPECT_EQ(1000000, g_model.maxMultiple);
}

TEST_F(Identification, ADifferentDeviceCodeClearsTheRememberedVolts) {
    // Zelk-52A: characters 9, 7, 6, 5 are ' ', 'A', '2', '5'.
    constexpr int32_t kCode52A = 0x20413235;
    const int32_t saved[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::copy(std::begin(saved), std::end(saved), g_settings.savedHeightExtent);
    g_settings.deviceCode = kCode52A;
    linkUp();
    setDeviceName("Zelk-52A  ");
    // The stored code matches the one built from the name, so the remembered volts indexes pass
    // through untouched.
    ASSERT_EQ(1, IdentifyDevice());
    EXPECT_TRUE(std::equal(std::begin(saved), std::end(saved), g_settings.savedHeightExtent));
    EXPECT_EQ(kCode52A, g_settings.deviceCode);

    // Only character nine changes, from a blank to '3'. That turns the top byte of the code from
    // 0x20 into 0x33, which is enough to count as another device and clear all eight channels.
    setDeviceName("Zelk-52A 3");
    ASSERT_EQ(1, IdentifyDevice());
    EXPECT_EQ(0x33413235, g_settings.deviceCode);
    EXPECT_EQ(std::vector<int32_t>(8, 0),
              std::vector<int32_t>(std::begin(g_settings.savedHeightExtent), std::end(g_settings.savedHeightExtent)));
}

// The model's file brings back the code and volts it was saved with; they must not
// return for another device of the model (the file is loaded by the model set-up after
// the code check), and must stay for the same device.
TEST_F(Identification, TheModelFileDoesNotBringBackAnotherDevicesVolts) {
    struct Case {
        const char* name;
        int32_t fileCode;
        bool kept;
    };
    // Zelk-53C H: characters 9, 7, 6, 5 are 'H', 'C', '3', '5'.
    constexpr int32_t kThisDevice = 0x48433335;
    // The first code differs from this device's only in its top byte, 0x20 against 0x48, so the
    // model and its settings file are the same and the device is not.
    const Case cases[] = {{"another device", 0x20433335, false}, {"the same device", kThisDevice, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreTest::TearDown();
        CoreTest::SetUp();
        std::vector<uint8_t> block(sizeof(ModelSettings), 0);
        // Writes the code lowest byte first: 0x20433335 becomes 35 33 43 20 at offsets 48 to 51.
        // The cast to unsigned keeps the shifts off a signed value.
        for (int i = 0; i < 4; ++i) block[48 + i] = uint8_t(uint32_t(c.fileCode) >> (8 * i));  // deviceCode
        // The eight values are 32 bits wide from offset 12. Only each low byte is set, since the
        // block starts as zeros.
        for (int ch = 0; ch < 8; ++ch) block[12 + 4 * ch] = uint8_t(ch + 2);  // savedHeightExtent: 2 .. 9
        core_testing::writeFile(dir.file("Zelk-53CH.cfg"), block);
        linkUp();
        // Must come before IdentifyDevice, which runs the model set-up and reads these bytes
        // there.
        configure(0, 1 << 3, 14);  // default volts index 1, highest index 14
        setDeviceName("Zelk-53C H");
        ASSERT_EQ(1, IdentifyDevice());
        EXPECT_EQ("Zelk-53CH", modelName);
        EXPECT_EQ(kThisDevice, g_settings.deviceCode);
        for (int ch = 0; ch < 8; ++ch) {
            EXPECT_EQ(c.kept ? ch + 2 : 0, g_settings.savedHeightExtent[ch]) << ch;
            // A remembered index within 1..14 is used as it is. A cleared one is 0, which stands
            // for nothing remembered, so the channel takes the default index 1 from the scale
            // byte.
            EXPECT_EQ(c.kept ? ch + 2 : 1, g_drives.HeightExtent[ch]) << ch;
        }
        // A capture file opened later reloads the model's file: the volts stay forgotten.
        ApplyModel("Zelk-53C H");
        EXPECT_EQ(c.kept ? 2 : 0, g_settings.savedHeightExtent[0]);
    }
}

// The same four-channel device is identified twice, with the box on and then without switching it
// on. Height 66 goes with the box being on; otherwise the element is inactive and 17 high.
TEST_F(Identification, TheValueBoxFitsTheChannels) {
    linkUp();
    storeRelaxed(g_drives.ValueBoxOn, 1);
    setDeviceName("Zelk-43B  ");
    ASSERT_EQ(1, IdentifyDevice());
    EXPECT_EQ(3, ScreenElementTable[38].state);
    EXPECT_EQ(66, ScreenElementTable[38].height);

    CoreTest::TearDown();
    CoreTest::SetUp();
    linkUp();
    setDeviceName("Zelk-43B  ");
    ASSERT_EQ(1, IdentifyDevice());
    EXPECT_EQ(0, ScreenElementTable[38].state);
    EXPECT_EQ(17, ScreenElementTable[38].height);
}

using ModelTable = CoreTest;

// The last three rows show that the whole model name has to match: another letter, the placeholder
// or a small 'z' all end in the general fallback with class 255 and test mode 0.
TEST_F(ModelTable, RowsSetTheirLimitsAndFactors) {
    const std::vector<int32_t> general{1, 2, 3, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000,
                                       100000};
    const std::vector<int32_t> other{1, 2, 3, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 0};
    const std::vector<int32_t> zelk81{1, 5, 10, 50, 100, 500, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        int32_t maxMultiple, maxAddSubtract;
        std::vector<int32_t> factors;
        int32_t usable;
        int32_t modelClass;
        int testMode;
    };
    const Case cases[] = {
        {"Zelk-52A  ", 100000, 10000, general, 16, 1, 1},
        {"Zelk-21A  ", 10000, 100000, general, 16, 2, 0},
        {"Zelk-81A  ", 100000, 10000, zelk81, 7, 4, 3},
        {"Zelk-52B  ", 1000000, 1000, other, 16, 255, 0},  // not Zelk-52A
        {"Zelk-XXX  ", 1000000, 1000, other, 16, 255, 0},
        {"zelk-81A  ", 1000000, 1000, other, 16, 255, 0},  // compared case-sensitively
    };
    for (const Case& c : cases) {
        // Put back before each row, because a set-up leaves alone what its row does not name and
        // values from the row before could pass for this one's.
        g_model = {};
        factorTable = {};
        ApplyModel(c.name);
        EXPECT_EQ(c.maxMultiple, g_model.maxMultiple) << c.name;
        EXPECT_EQ(c.maxAddSubtract, g_model.maxAddSubtract) << c.name;
        EXPECT_EQ(c.factors, factorEntries()) << c.name;
        EXPECT_EQ(c.usable, factorTable.usable) << c.name;
        EXPECT_EQ(200, g_model.offsetMax) << c.name;
        EXPECT_EQ(50, g_model.offsetMin) << c.name;
        // With voltsIndexed 0, HeightExtent is itself the millivolts per division; with 1 it is an
        // index into voltsTable.
        EXPECT_EQ(0, g_display.voltsIndexed) << c.name;
        // Class and test mode are looked up from the name passed in and are separate values:
        // Zelk-52A and Zelk-53A share class 1 but have test modes 1 and 4.
        EXPECT_EQ(c.modelClass, ModelClassOf(c.name)) << c.name;
        EXPECT_EQ(c.testMode, TestModeOf(c.name)) << c.name;
    }
    EXPECT_EQ(1, ModelClassOf("Zelk-53A  "));
    EXPECT_EQ(4, TestModeOf("Zelk-53A  "));
    EXPECT_EQ(3, ModelClassOf("Zelk-43B  "));
    EXPECT_EQ(2, TestModeOf("Zelk-43B  "));
    // A null name is accepted and gives the same 255 as an unknown model.
    EXPECT_EQ(255, ModelClassOf(nullptr));
}

TEST_F(ModelTable, ASetUpKeepsWhatItsRowDoesNotName) {
    ApplyModel("Zelk-81A  ");
    ApplyModel("Zelk-21A  ");
    // Zelk-21A sets its limits but no factor list, so the seven factors of Zelk-81A remain. The
    // general list that RowsSetTheirLimitsAndFactors finds for Zelk-21A is therefore the table's
    // starting content, not something its row writes.
    EXPECT_EQ(7, factorTable.usable);
    EXPECT_EQ(1000, factorTable.values[6]);
    EXPECT_EQ(10000, g_model.maxMultiple);

    configure(0, 0, 9);
    ApplyModel("Zelk-43B  ");
    ApplyModel("Zelk-52A  ");
    // The offset range 0..250, the indexed volts and the 13 factors all come from Zelk-43B.
    // Zelk-52A names none of them, so they survive its set-up.
    EXPECT_EQ(250, g_model.offsetMax);
    EXPECT_EQ(0, g_model.offsetMin);
    EXPECT_EQ(1, g_display.voltsIndexed);
    EXPECT_EQ(13, factorTable.usable);
}

using Zelk43B = CoreTest;

TEST_F(Zelk43B, RowLimitsFactorsAndOffsets) {
    configure(0, 0, 9);
    ApplyModel("Zelk-43B  ");
    EXPECT_EQ(1000, g_model.maxMultiple);
    EXPECT_EQ(1000000, g_model.maxAddSubtract);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 0, 0, 0, 0}),
              factorEntries());
    EXPECT_EQ(13, factorTable.usable);
    // Index 3 selects factor 10 in this model's list 1, 2, 5, 10.
    for (int c = 0; c < 8; ++c) EXPECT_EQ(3, g_drives.FactorIndex[c]) << c;
    EXPECT_EQ(250, g_model.offsetMax);
    EXPECT_EQ(0, g_model.offsetMin);
    EXPECT_EQ(1, g_display.voltsIndexed);
}

// The flags byte gives a number d, and the last d of the n channels become digital: d 2 with n 4
// makes channels 2 and 3 digital. When d is 0, or not below n, none are, so at least one channel
// stays analogue.
TEST_F(Zelk43B, DigitalChannelsAreTheLastOnes) {
    struct Case { int d; int n; std::vector<int> digital; };
    const Case cases[] = {
        {2, 4, {2, 3}}, {0, 4, {}}, {4, 4, {}}, {5, 4, {}}, {3, 4, {1, 2, 3}}, {1, 8, {7}}, {7, 8, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        CoreTest::TearDown();
        CoreTest::SetUp();
        // Has to be set before ApplyModel, which needs the count to find where the digital
        // channels begin.
        g_drives.ChannelCount = c.n;
        // For d 2 the byte is 0x0B. The two low bits are set on purpose, to show that they do not
        // disturb the number.
        configure(uint8_t(c.d << 2 | 0x03), 0, 9);  // bits 0 and 1 belong to the library
        ApplyModel("Zelk-43B  ");
        for (int ch = 0; ch < 8; ++ch) {
            const auto at = std::find(c.digital.begin(), c.digital.end(), ch);
            const bool digital = at != c.digital.end();
            EXPECT_EQ(digital ? 1 : 0, g_drives.DigitalChannel[ch]) << "d " << c.d << " n " << c.n << " ch " << ch;
            // A digital channel gets factor index 0, which is factor 1; an analogue one keeps the
            // model's index 3.
            EXPECT_EQ(digital ? 0 : 3, g_drives.FactorIndex[ch]) << "d " << c.d << " ch " << ch;
            EXPECT_EQ(0, g_drives.DigitalBit[ch]);
            if (digital) {
                // Ports are numbered from 0 at the first digital channel, not by channel: with
                // channels 2 and 3 digital, channel 2 has port 0 and channel 3 port 1.
                EXPECT_EQ(at - c.digital.begin(), g_display.digitalPort[ch]) << "port of ch " << ch;
            }
        }
    }
}

TEST_F(Zelk43B, VoltsComeFromTheScaleByteAndTheVoltsWord) {
    g_drives.ChannelCount = 4;
    g_settings.savedHeightExtent[1] = 3;
    // B = 0x2A: default index 5, multiplier 10^2; W = 0x44: first step 2, highest index 4.
    configure(0, 0x2A, 0x44);
    ApplyModel("Zelk-43B  ");
    EXPECT_EQ((std::vector<int32_t>{5, 10, 20, 50, 100}), voltsEntries(5));
    EXPECT_EQ(4, voltsTable.highestIndex);
    EXPECT_EQ(100, loadRelaxed(g_drives.DisplayVoltageMultiple));
    // Channel 1 has a remembered index 3. The others remember 0 and take the default 5.
    const int32_t expected[8] = {5, 3, 5, 5, 5, 5, 5, 5};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(expected[c], g_drives.HeightExtent[c]) << c;
}

TEST_F(Zelk43B, StepsPastTheListAreZero) {
    configure(0, 0x07, 7 << 5 | 12);  // first step 7 (200 mV), highest index 12; multiplier 10^7
    ApplyModel("Zelk-43B  ");
    // Thirteen entries are asked for, but from 200 mV on the list has only nine steps, up to
    // 100000. The last four are filled with zeros.
    EXPECT_EQ((std::vector<int32_t>{200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 0, 0, 0, 0}),
              voltsEntries(13));
    EXPECT_EQ(12, voltsTable.highestIndex);
    EXPECT_EQ(10000000, loadRelaxed(g_drives.DisplayVoltageMultiple));
    // Here a default of 0 is kept as index 0, unlike Zelk-53, where it becomes 1.
    EXPECT_EQ(0, g_drives.HeightExtent[0]);  // B >> 3 = 0
}

TEST_F(Zelk43B, RememberedVoltsComeFromTheModelFile) {
    std::vector<uint8_t> block(sizeof(ModelSettings), 0);
    block[12 + 4 * 2] = 6;  // savedHeightExtent[2]
    // ApplyModel is called without IdentifyDevice here, so the test itself sets the name under
    // which the settings file is found.
    modelName = "Zelk-43B";
    core_testing::writeFile(dir.file("Zelk-43B.cfg"), block);
    configure(0, 2 << 3, 9);
    ApplyModel("Zelk-43B  ");
    EXPECT_EQ(6, g_drives.HeightExtent[2]);
    // Channel 3 holds 0 in the file and falls back to the default, 2 << 3 giving index 2.
    EXPECT_EQ(2, g_drives.HeightExtent[3]);
}

using Zelk53 = CoreTest;

// A remembered index counts from 1 up to and including the highest one. In the first row 14 is
// taken, while 15 and 0 give the default 3; in the second, 5 is taken and 6 gives 4.
TEST_F(Zelk53, VoltsTableAndDefaults) {
    struct Case {
        int32_t w;
        uint8_t b;
        int32_t saved[3];
        int32_t highest;
        int32_t multiple;
        int32_t height[3];
    };
    const Case cases[] = {
        {20, 3 << 3 | 1, {14, 15, 0}, 14, 10, {14, 3, 3}},  // W above 14 counts as 14
        {5, 4 << 3 | 3, {5, 6, 1}, 5, 1000, {5, 4, 1}},
        {9, 0, {0, 0, 10}, 9, 1, {1, 1, 1}},  // B >> 3 = 0 gives 1
    };
    const std::vector<int32_t> list{1, 2, 5, 10, 20, 25, 40, 50, 80, 100, 500, 1000, 2000, 5000, 10000};
    for (const Case& c : cases) {
        // Cleared for each case: the first fills 15 entries and the second only 6, so leftovers
        // could otherwise hide a missing write.
        voltsTable = {};
        std::copy(std::begin(c.saved), std::end(c.saved), g_settings.savedHeightExtent);
        configure(0, c.b, c.w);
        ApplyModel("Zelk-53A  ");
        EXPECT_EQ(10000, g_model.maxMultiple);
        EXPECT_EQ(1000, g_model.maxAddSubtract);
        EXPECT_EQ(1, g_display.voltsIndexed);
        EXPECT_EQ(c.highest, voltsTable.highestIndex) << "W " << c.w;
        EXPECT_EQ(std::vector<int32_t>(list.begin(), list.begin() + c.highest + 1), voltsEntries(c.highest + 1));
        // The multiplier is ten to the low three bits of B: 3 << 3 | 1 gives 10, 4 << 3 | 3 gives
        // 1000.
        EXPECT_EQ(c.multiple, loadRelaxed(g_drives.DisplayVoltageMultiple)) << "B " << int(c.b);
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(c.height[ch], g_drives.HeightExtent[ch]) << "W " << c.w << " " << ch;
    }
}
