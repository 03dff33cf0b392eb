// The command line's device settings put into the record of an identified device through
// the model's tables: channels shown, the time base, volts per division of indexed and
// plain models with the volts multiple and probe factors, and the trigger.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "capture_options.h"
#include "device_settings.h"

using namespace capture;
using norvi::g_drives;

namespace {

// Runs ApplyDeviceSettings on the global record g_drives, set up as a plain model with four analog
// channels. Tests switch to an indexed, digital or fixed-range device by changing single fields
// before they call apply.
class DeviceSettingsTest : public ::testing::Test {
protected:
    // The record's fields (everything before the rings) are kept aside and put back.
    void SetUp() override {
        // The copy has to come before the first change. It covers g_drives alone: g_display and
        // g_settings, which some tests also change, lie outside it.
        std::memcpy(saved_, &g_drives, sizeof saved_);
        app_testing::resetCoreGlobals();
        g_drives.ChannelCount = 4;
        g_drives.DisplayVoltageMultiple = 1;
        g_drives.VoltsSpec = 100;
        g_drives.FixedRange = 0;
        // The arrays are filled past the four channels in use. HeightExtent 7 marks a channel
        // whose volts nobody set, and TriggerEnable starts at 1 so that clearing it can be seen.
        for (int c = 0; c < 9; ++c) {
            g_drives.ChannelShown[c] = 0;
            g_drives.DigitalChannel[c] = 0;
            g_drives.TriggerEnable[c] = 1;
            g_drives.HeightExtent[c] = 7;
        }
        // Index 32 is 100 ms per division.
        g_drives.TimeSizeAdj = g_drives.TimeSizeOnLock = 32;
    }
    void TearDown() override {
        std::memcpy(&g_drives, saved_, sizeof saved_);
        app_testing::resetCoreGlobals();
    }
    // Adds a length and an output file, without which the parser refuses the command line, and
    // returns the message of ApplyDeviceSettings, which is empty on success.
    static std::string apply(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--seconds", "1", "--csv", "x.csv"});
        const CaptureOptions options = parseCaptureOptions(arguments);
        // A fatal ASSERT cannot be used here, because it returns without a value and this function
        // returns a string.
        EXPECT_EQ("", options.error);
        return ApplyDeviceSettings(options);
    }

private:
    uint8_t saved_[offsetof(T_ssDrives_, Ring)];
};

// A shown channel holds -1, not 1. Without --channels the first two are recorded. The current
// channel moves to the first recorded one, so 2,4 gives index 1. The parser accepts channels up to
// 8, so CH5 is refused only here, against ChannelCount.
TEST_F(DeviceSettingsTest, TheRecordedChannelsAreShownAndTheOthersHidden) {
    ASSERT_EQ("", apply({}));
    EXPECT_EQ((std::vector<int32_t>{-1, -1, 0, 0}), std::vector<int32_t>(g_drives.ChannelShown, g_drives.ChannelShown + 4));
    ASSERT_EQ("", apply({"--channels", "2,4"}));
    EXPECT_EQ((std::vector<int32_t>{0, -1, 0, -1}), std::vector<int32_t>(g_drives.ChannelShown, g_drives.ChannelShown + 4));
    EXPECT_EQ(1, g_drives.CurrentChannel);
    EXPECT_EQ("the device has 4 channels: there is no CH5", apply({"--channels", "1,5"}));
}

// 2ms is 2 x 10^6 ns, so its index is 4 x 6 + 1 = 25.
TEST_F(DeviceSettingsTest, TheTimeBaseIsTheAcquisitionsAndTheViews) {
    ASSERT_EQ("", apply({"--timebase", "2ms"}));
    EXPECT_EQ(25, g_drives.TimeSizeAdj);
    EXPECT_EQ(25, g_drives.TimeSizeOnLock);
}

// With voltsIndexed set, HeightExtent holds a position in the step list, not millivolts: 40mV is
// entry 2 and 1V entry 6. A step without a channel goes to the recorded channels, here CH1 and
// CH3.
TEST_F(DeviceSettingsTest, AnIndexedModelTakesTheIndexOfItsStep) {
    norvi::g_display.voltsIndexed = 1;  // steps 10, 20, 40, 100, 200, 400, 1000, 2000, 4000, 10000 mV
    ASSERT_EQ("", apply({"--volts", "2=40mV", "--volts", "1=1V"}));
    EXPECT_EQ(2, g_drives.HeightExtent[1]);
    EXPECT_EQ(6, g_drives.HeightExtent[0]);
    g_drives.HeightExtent[1] = 7;
    ASSERT_EQ("", apply({"--channels", "1,3", "--volts", "400mV"}));
    EXPECT_EQ(5, g_drives.HeightExtent[0]);
    EXPECT_EQ(5, g_drives.HeightExtent[2]);
    EXPECT_EQ(7, g_drives.HeightExtent[1]);  // not recorded: kept
    EXPECT_EQ("--volts: CH1 has no step of 30mV per division; its steps are "
              "20mV, 40mV, 100mV, 200mV, 400mV, 1V, 2V, 4V, 10V",
              apply({"--volts", "1=30mV"}));
    EXPECT_NE("", apply({"--volts", "1=10mV"}));  // index 0 is the model set-up's alone
}

TEST_F(DeviceSettingsTest, TheStepIsTheOneThePanelShowsWithTheVoltsMultipleAndTheProbe) {
    norvi::g_display.voltsIndexed = 1;
    g_drives.DisplayVoltageMultiple = 10;
    // The asked step is divided by both factors before the lookup: 8000 mV / (10 x 2) = 400 mV,
    // entry 5. The probe factor from the same command line therefore has to count already.
    ASSERT_EQ("", apply({"--probe", "1=2", "--volts", "1=8V"}));  // 400 mV x 10 x 2
    EXPECT_EQ(5, g_drives.HeightExtent[0]);
    EXPECT_EQ(2, norvi::g_settings.probeFactor[0]);
}

// Here HeightExtent holds millivolts before the multiple. With a multiple of 10, 500mV is stored
// as 50 and the range of 2 to 100 mV becomes 20mV to 1V; 505mV would need 50.5 and is refused.
TEST_F(DeviceSettingsTest, APlainModelTakesMillivoltsUpToItsLimit) {
    ASSERT_EQ("", apply({"--volts", "1=50mV"}));
    EXPECT_EQ(50, g_drives.HeightExtent[0]);
    EXPECT_EQ("--volts: CH1 takes 2mV to 100mV per division in steps of 1mV, not 300mV", apply({"--volts", "1=300mV"}));
    g_drives.DisplayVoltageMultiple = 10;
    ASSERT_EQ("", apply({"--volts", "2=500mV"}));
    EXPECT_EQ(50, g_drives.HeightExtent[1]);
    EXPECT_EQ("--volts: CH2 takes 20mV to 1V per division in steps of 10mV, not 505mV", apply({"--volts", "2=505mV"}));
}

TEST_F(DeviceSettingsTest, FixedRangesAndDigitalChannelsTakeNoVolts) {
    g_drives.DigitalChannel[1] = 1;
    EXPECT_EQ("--volts: CH2 is a digital channel: it has no volts per division", apply({"--volts", "2=50mV"}));
    g_drives.FixedRange = 1;
    EXPECT_EQ("--volts: the device's ranges are fixed: --volts cannot change them", apply({"--volts", "1=50mV"}));
}

// CH3 is missing from --channels but is shown all the same, because it is the trigger. The edge is
// stored as 0 for falling and 255 for rising. A given level clears AutoLevelPending, and leaving
// it out sets the flag.
TEST_F(DeviceSettingsTest, TheTriggerChannelIsRecordedAndAloneEnabled) {
    ASSERT_EQ("", apply({"--channels", "1", "--trigger", "3", "--timebase", "1ms", "--trigger-edge", "falling",
                         "--trigger-level", "140"}));
    EXPECT_EQ(-1, g_drives.ChannelShown[2]);
    EXPECT_EQ(2, g_drives.TriggerChannel);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1, 0}), std::vector<int32_t>(g_drives.TriggerEnable, g_drives.TriggerEnable + 4));
    EXPECT_EQ(0, g_drives.TriggerEdge[2]);
    EXPECT_EQ(140, g_drives.TriggerLevel[2]);
    EXPECT_EQ(0, g_drives.AutoLevelPending);
    ASSERT_EQ("", apply({"--trigger", "1", "--timebase", "1ms"}));
    EXPECT_EQ(255, g_drives.TriggerEdge[0]);
    EXPECT_EQ(1, g_drives.AutoLevelPending);  // the running mean
}

TEST_F(DeviceSettingsTest, WithoutATriggerNoChannelTriggers) {
    ASSERT_EQ("", apply({}));
    for (int c = 0; c < 9; ++c) EXPECT_EQ(0, g_drives.TriggerEnable[c]) << c;
}

// The level of a digital channel is the mask of its bit: bit 4 gives 1 << 4 = 16, with no
// --trigger-level needed.
TEST_F(DeviceSettingsTest, ADigitalTriggerChannelTriggersOnItsBit) {
    g_drives.DigitalChannel[3] = 1;
    g_drives.DigitalBit[3] = 4;
    ASSERT_EQ("", apply({"--trigger", "4", "--timebase", "1ms"}));
    EXPECT_EQ(16, g_drives.TriggerLevel[3]);
}

}  // namespace
