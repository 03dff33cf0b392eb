// The view tick and the main tick: start-up stage 1, the first-connection set-up, follow
// positions, the trigger and digital channels, the samples per screen, the sampling-mode
// and connection hints, and render pacing around the minimised state.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <vector>

#include "core/display/frame_renderer.h"

#include "app/core/core_fixture.h"
#include "common/relaxed.h"
#include "core/control/main_tick.h"
#include "core/control/window_state.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace {

using core_testing::CoreTest;
using core_testing::RecordingRenderer;
using namespace norvi;

// The English text of entry n, to compare hints with.
std::string english(int entry) { return TextIn(kEnglish, entry); }
// A null hint text reads as the empty string, so a test can set the pointer to nullptr before a
// tick and take "" afterwards to mean that the tick left no hint.
std::string hint() { return g_display.hintText ? g_display.hintText : ""; }

using MainTickTest = CoreTest;

TEST_F(MainTickTest, AJumpOfTheReceivePositionIsCaughtUpInGrowingSteps) {
    g_drives.RunFlags = -1;
    g_drives.ChDisplayEnStatusFormMcu = 1;
    g_drives.FollowPos[0] = 5000;
    g_drives.PointComData[0] = 6000;
    std::vector<uint32_t> steps;
    for (int tick = 0; tick < 45; ++tick) {
        const uint32_t before = g_drives.FollowPos[0];
        MainTick();
        steps.push_back(g_drives.FollowPos[0] - before);
    }
    // 1 + 2 + ... + 44 = 990; the remaining 10 are below the step of 44: the step shrinks
    // and the follow position lands on the receive position.
    std::vector<uint32_t> expected;
    for (uint32_t s = 1; s <= 44; ++s) expected.push_back(s);
    expected.push_back(10);
    EXPECT_EQ(expected, steps);
    EXPECT_EQ(6000u, g_drives.FollowPos[0]);
    // The remembered step is kept apart from the distance moved: the last tick advances by only
    // 10, yet the step goes from 44 to 43, not to 10.
    EXPECT_EQ(43, g_tick.followStep[0]);
    MainTick();  // nothing new: the step keeps shrinking, the position stays
    EXPECT_EQ(6000u, g_drives.FollowPos[0]);
    EXPECT_EQ(42, g_tick.followStep[0]);
}

TEST_F(MainTickTest, ASilentChannelMovesOnEvenlyAndPausedDataPinsTheReceivePosition) {
    g_drives.RunFlags = -1;
    g_drives.ChDisplayEnStatusFormMcu = 0;  // channel 1 delivers nothing
    g_drives.FollowPos[1] = 7;
    g_drives.PointComData[1] = 10;
    MainTick();
    EXPECT_EQ(8u, g_drives.FollowPos[1]);  // (7 + 2) with bit 0 cleared
    EXPECT_EQ(12u, g_drives.PointComData[1]);

    g_drives.RunFlags = 0;  // paused
    g_drives.FollowPos[1] = 300;
    g_drives.PointComData[1] = 999;
    MainTick();
    // While paused, the receive position is set back to the follow position, 999 to 300, so no gap
    // is left between the two.
    EXPECT_EQ(300u, g_drives.PointComData[1]);
    EXPECT_EQ(300u, g_drives.FollowPos[1]);
}

// Paused data copies the follow position over the receive position, so slot 8 holds two different
// values: were the loop to run by the count of 1000, the 9 would turn into 5.
TEST_F(MainTickTest, ABadChannelCountTouchesNoSlotBeyondTheEighth) {
    g_drives.ChannelCount = 1000;
    g_drives.RunFlags = 0;
    g_drives.FollowPos[8] = 5;
    g_drives.PointComData[8] = 9;
    MainTick();
    EXPECT_EQ(9u, g_drives.PointComData[8]);
}

// The channels are zero-based indexes, and expectedChannel is the next one with wrap-around: (7 +
// 1) % 8 = 0, (2 + 1) % 8 = 3, (3 + 1) % 4 = 0.
struct TriggerCase {
    int channelCount, triggerChannel, expectedChannel;
};
std::ostream& operator<<(std::ostream& os, const TriggerCase& c) {
    return os << "channel " << c.triggerChannel << " of " << c.channelCount;
}

class HiddenTriggerChannel : public CoreTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(HiddenTriggerChannel, MovesToTheNextChannelWithTriggeringOffOnBoth) {
    const TriggerCase c = GetParam();
    g_drives.ChannelCount = c.channelCount;
    g_drives.TriggerChannel = c.triggerChannel;
    for (int i = 0; i < 9; ++i) {
        g_drives.ChannelShown[i] = -1;
        g_drives.TriggerEnable[i] = 1;
    }
    g_drives.ChannelShown[c.triggerChannel] = 0;
    MainTick();
    EXPECT_EQ(c.expectedChannel, g_drives.TriggerChannel);
    EXPECT_EQ(0, g_drives.TriggerEnable[c.triggerChannel]);
    EXPECT_EQ(0, g_drives.TriggerEnable[c.expectedChannel]);
    for (int i = 0; i < c.channelCount; ++i) {
        if (i != c.triggerChannel && i != c.expectedChannel) {
            EXPECT_EQ(1, g_drives.TriggerEnable[i]) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, HiddenTriggerChannel,
                         ::testing::Values(TriggerCase{8, 7, 0},  // channel 8 of 8 wraps to channel 1
                                           TriggerCase{8, 2, 3}, TriggerCase{4, 3, 0}, TriggerCase{2, 0, 1}));

TEST_F(MainTickTest, AShownTriggerChannelStays) {
    g_drives.TriggerChannel = 1;
    g_drives.TriggerEnable[1] = 1;
    MainTick();
    EXPECT_EQ(1, g_drives.TriggerChannel);
    EXPECT_EQ(1, g_drives.TriggerEnable[1]);
}

// Both the current channel and the trigger channel are digital, and each gets a level of 1 shifted
// left by its own bit: 1 << 3 = 8 and 1 << 6 = 64. The current one being digital also drops the
// measurement mode from 1 to 0.
TEST_F(MainTickTest, DigitalChannelsTriggerOnTheirBit) {
    g_display.measureMode = 1;
    g_drives.CurrentChannel = 2;
    g_drives.DigitalChannel[2] = 1;
    g_drives.DigitalBit[2] = 3;
    g_drives.TriggerChannel = 5;
    // Channel 5 must count as shown, because a hidden trigger channel makes the tick move the
    // trigger on to the next one, and slot 5 would then be the wrong one to check.
    g_drives.ChannelShown[5] = -1;
    g_drives.DigitalChannel[5] = 1;
    g_drives.DigitalBit[5] = 6;
    MainTick();
    EXPECT_EQ(0, g_display.measureMode);
    EXPECT_EQ(8, g_drives.TriggerLevel[2]);
    EXPECT_EQ(64, g_drives.TriggerLevel[5]);
}

TEST_F(MainTickTest, AnAnalogueCurrentChannelKeepsTheMeasurementMode) {
    g_display.measureMode = 2;
    MainTick();
    EXPECT_EQ(2, g_display.measureMode);
    EXPECT_EQ(151, g_drives.TriggerLevel[0]);
}

// A watchdog above 0 lets the device's value through, raised to at least 1: 800 stays 800 and 0
// becomes 1. At watchdog 0 the 1600 set by the test is kept although the device reports 800.
struct DipCase {
    int32_t watchdog, deviceDip, expectedDip;
};
std::ostream& operator<<(std::ostream& os, const DipCase& c) {
    return os << "watchdog " << c.watchdog << " device " << c.deviceDip;
}

class SamplesPerScreen : public CoreTest, public ::testing::WithParamInterface<DipCase> {};

TEST_P(SamplesPerScreen, FollowTheDeviceWhileTheLinkIsAlive) {
    g_drives.DipNumber[0] = 1600;
    g_drives.ClockConnectHardware = GetParam().watchdog;
    g_drives.DeviceDipNumber = GetParam().deviceDip;
    MainTick();
    EXPECT_EQ(GetParam().expectedDip, g_drives.DipNumber[0]);
}

INSTANTIATE_TEST_SUITE_P(Link, SamplesPerScreen,
                         ::testing::Values(DipCase{500, 800, 800}, DipCase{1, 0, 1}, DipCase{0, 800, 1600}));

TEST_F(MainTickTest, EachChangeOfSamplingModeIsAnnouncedOnce) {
    struct Step {
        int32_t r2;
        int expectedEntry;  // 0: the hint is left alone
    };
    // Bit 7 alone carries the mode: 0x80 to 0xFF changes the other bits and stays silent, while
    // 0xFF to 0x7F clears bit 7 and gives entry 96. The first 0x00 is silent because it is no
    // change from the start state.
    const Step steps[] = {{0x00, 0}, {0x80, 97}, {0x80, 0}, {0xFF, 0}, {0x7F, 96}, {0x00, 0}};
    for (const Step& step : steps) {
        g_display.hintText = nullptr;
        g_drives.ReplyBytes[2] = step.r2;
        MainTick();
        EXPECT_EQ(step.expectedEntry ? english(step.expectedEntry) : "", hint()) << "R2 " << step.r2;
    }
}

TEST_F(MainTickTest, TheWatchdogCrossing200GivesOneHintEachWay) {
    // The watchdog hints need an identified device. The value 200 itself belongs to the upper
    // side, so 201 to 200 is silent, 200 to 199 gives entry 89 and 199 to 200 gives entry 49.
    deviceReady = 1;
    struct Step {
        int32_t watchdog;
        int expectedEntry;
    };
    // The first tick comes from 0: a crossing upward.
    const Step steps[] = {{500, 49}, {450, 0}, {201, 0}, {200, 0}, {199, 89}, {150, 0},
                          {199, 0},  {200, 49}, {300, 0}, {250, 0}, {0, 89}};
    for (const Step& step : steps) {
        g_display.hintText = nullptr;
        g_drives.ClockConnectHardware = step.watchdog;
        MainTick();
        EXPECT_EQ(step.expectedEntry ? english(step.expectedEntry) : "", hint()) << "watchdog " << step.watchdog;
    }
}

TEST_F(MainTickTest, AnUnidentifiedDeviceGetsNoWatchdogHints) {
    for (int32_t w : {500, 100, 500, 0}) {
        g_display.hintText = nullptr;
        g_drives.ClockConnectHardware = w;
        MainTick();
        EXPECT_EQ("", hint());
    }
}

// Ctrl alone raises the key step to 10; the scroll step stays at 1 until Shift joins it and then
// becomes 100. The keys stay set between the ticks, so the checks build on each other.
TEST_F(MainTickTest, CtrlAndShiftSetTheKeyAndScrollSteps) {
    MainTick();
    EXPECT_EQ(1, g_tick.keyStep);
    EXPECT_EQ(1, g_tick.scrollStep);
    g_keys.ctrl = true;
    MainTick();
    EXPECT_EQ(10, g_tick.keyStep);
    EXPECT_EQ(1, g_tick.scrollStep);
    g_keys.shift = true;
    MainTick();
    EXPECT_EQ(10, g_tick.keyStep);
    EXPECT_EQ(100, g_tick.scrollStep);
}

class RenderPacing : public CoreTest {
protected:
    // The override replaces the base set-up, so that has to be called here; the recorder is a
    // member and so stays alive for the whole test body.
    void SetUp() override {
        CoreTest::SetUp();
        setFrameRenderer(&renderer);
    }
    int framesAfterTicks(int ticks) {
        renderer.frames = 0;
        for (int i = 0; i < ticks; ++i) MainTick();
        return renderer.frames;
    }

    RecordingRenderer renderer;
};

TEST_F(RenderPacing, NothingIsDrawnWhileMinimisedAndFiveTicksPassAfterTheRestore) {
    EXPECT_EQ(3, framesAfterTicks(3));
    OnSysCommand(1);
    EXPECT_EQ(0, framesAfterTicks(10));
    OnSysCommand(3);
    EXPECT_EQ(0, framesAfterTicks(5));
    EXPECT_EQ(1, framesAfterTicks(1));
    EXPECT_EQ(4, framesAfterTicks(4));
}

TEST_F(RenderPacing, ATickRecreatesSurfacesThatWereAskedForBeforeItRenders) {
    EXPECT_EQ(1, framesAfterTicks(1));
    EXPECT_EQ(0, renderer.recreations);
    g_display.recreateSurfaces = 2;
    EXPECT_EQ(1, framesAfterTicks(1));
    EXPECT_EQ(1, renderer.recreations);
    EXPECT_EQ(0, g_display.recreateSurfaces);
    // The log spans both calls: the frame of the first tick, then the recreation and the frame of
    // the second, so the surfaces are renewed ahead of that tick's frame.
    EXPECT_EQ((std::vector<char>{'f', 'r', 'f'}), renderer.order);
}

TEST_F(MainTickTest, ClearAllDataZeroesEveryRingAndSaysSo) {
    // The three marks sit at the first sample of the first ring, inside the fifth and at the last
    // sample of the ninth, so a clear that stops short by a ring or a sample is noticed.
    g_drives.Ring[0][0] = 7;
    g_drives.Ring[4][12345] = 8;
    g_drives.Ring[8][kRingSize - 1] = 9;
    EXPECT_EQ(0, ClearAllData());
    EXPECT_EQ(0, g_drives.Ring[0][0]);
    EXPECT_EQ(0, g_drives.Ring[4][12345]);
    EXPECT_EQ(0, g_drives.Ring[8][kRingSize - 1]);
    EXPECT_EQ("Clear all data!", hint());
}

TEST_F(MainTickTest, StageOneIsTurnedIntoStageTwoOnce) {
    for (uint8_t stage : {0, 2, 3}) {
        storeRelaxed(g_drives.StartupStage, stage);
        EXPECT_FALSE(StartupTick());
        EXPECT_EQ(stage, loadRelaxed(g_drives.StartupStage));
    }
    storeRelaxed(g_drives.StartupStage, 1);
    g_drives.Ring[3][100] = 5;
    g_drives.AutoLevelPending = 0;
    EXPECT_TRUE(StartupTick());
    EXPECT_EQ(2, loadRelaxed(g_drives.StartupStage));
    EXPECT_EQ(0, g_drives.Ring[3][100]);
    EXPECT_EQ(1, g_drives.AutoLevelPending);
    EXPECT_EQ(0, g_tick.firstConnection);
}

TEST_F(MainTickTest, FirstConnectionSetupWithoutADevice) {
    // Indexes 0 to 2 are in use, so probeFactor[2] is the last one reset from 7 to 1 and
    // probeFactor[3] the first one left alone.
    g_drives.ChannelCount = 3;
    g_settings.probeFactor[2] = 7;
    g_settings.probeFactor[3] = 7;
    FirstConnectionSetup();
    EXPECT_EQ(0, deviceReady);
    EXPECT_EQ(1, g_settings.probeFactor[2]);
    EXPECT_EQ(7, g_settings.probeFactor[3]);  // beyond the channel count
    EXPECT_EQ(english(48), hint());
}

// The model's settings file decides the language, and the probe factors of the channels
// in use are 1 afterwards although the file holds others.
TEST_F(MainTickTest, FirstConnectionSetupResetsTheProbeFactorsOfTheModelsFile) {
    // The block stands for the settings struct byte by byte: language at 0, and the probe factors
    // from 536 as 4-byte integers whose low byte comes first, so a single byte of 10 gives the
    // value 10. The offsets must follow the layout of ModelSettings.
    std::vector<uint8_t> block(sizeof(ModelSettings), 0);
    block[0] = 2;                                                  // language: Chinese
    for (int c = 0; c < 9; ++c) block[536 + 4 * c] = 10;           // probeFactor
    core_testing::writeFile(dir.file("Zelk-21A.cfg"), block);
    storeRelaxed(g_drives.LinkKind, 2);  // a network link: committing it succeeds
    g_drives.AcqMode = 1;
    const char name[12] = "Zelk-21A  ";
    copyRelaxed(g_drives.DeviceName, name, sizeof name);
    FirstConnectionSetup();
    ASSERT_EQ(1, deviceReady);
    EXPECT_EQ(kChinese, g_settings.language);
    // The reset comes after loading: the file gave 10 to these two as well, and slot 2 still holds
    // that 10, which shows that the file was read.
    EXPECT_EQ(1, g_settings.probeFactor[0]);
    EXPECT_EQ(1, g_settings.probeFactor[1]);
    EXPECT_EQ(10, g_settings.probeFactor[2]);  // beyond the two channels
    EXPECT_EQ(TextIn(kChinese, 49), std::string(g_display.hintText));
}

TEST_F(MainTickTest, FirstConnectionSetupIdentifiesTheDeviceOnlyOnce) {
    storeRelaxed(g_drives.LinkKind, 2);  // a network link: committing it succeeds
    g_drives.AcqMode = 1;
    const char name[12] = "Zelk-21A  ";
    copyRelaxed(g_drives.DeviceName, name, sizeof name);
    FirstConnectionSetup();
    EXPECT_EQ(1, deviceReady);
    EXPECT_EQ("Zelk-21A", modelName);
    EXPECT_EQ(2, g_drives.ChannelCount);
    EXPECT_EQ(english(49), hint());

    // The altered name acts as a marker: identifying the device again would write "Zelk-21A" back,
    // while the pending flag, put to 0 here, has to be set by the second call as well.
    modelName = "changed";
    g_drives.AutoLevelPending = 0;
    FirstConnectionSetup();  // stage 1 seen again: only the every-time part
    EXPECT_EQ("changed", modelName);
    EXPECT_EQ(1, g_drives.AutoLevelPending);
}

}  // namespace
