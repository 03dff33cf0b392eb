/*
 * Runs the program's periodic work: StartupTick completes start-up when StartupStage is 1, and
 * MainTick does one round of normal work. MainTick brings positions, trigger and hints in line
 * with g_drives, then draws, then lets the capture recorder take its step. What has to last
 * between rounds, such as the follow steps and the last watchdog value, sits in g_tick. Its
 * firstConnection flag, which LateDeviceStep also sets, makes FirstConnectionSetup identify the
 * device.
 */
#include "core/control/main_tick.h"

#include <algorithm>
#include <cstring>

#include "common/relaxed.h"
#include "core/control/continuous_capture.h"
#include "core/control/window_state.h"
#include "core/device/model_setup.h"
#include "core/display/frame_renderer.h"
#include "core/display/layout.h"
#include "core/display/trace_window.h"
#include "core/files/capture_documents.h"
#include "core/files/frames_file.h"
#include "core/lang/text_tables.h"
#include "core/settings/settings_files.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace norvi {

namespace {

constexpr int kConnectingEntry = 48;
constexpr int kConnectedEntry = 49;
constexpr int kWaitingEntry = 89;
constexpr int kRealTimeEntry = 96;
constexpr int kNotRealTimeEntry = 97;
constexpr int kClearedEntry = 111;
constexpr int kWatchdogHintLevel = 200;
constexpr int32_t kNotRealTimeBit = 0x80;  // R2 of the last status reply
constexpr uint32_t kReadSucceeded = 0x40000000u;  // FileState bit 30

// The channel count as an index bound: a capture file or a device may report anything.
int channelsInUse() { return std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels); }

// FollowPos chases PointComData with a step that changes by at most one a tick. With received 110,
// follow 100 and step 3, the distance 10 is larger, so the step becomes 4 and follow 104. When the
// distance is below the step, follow lands on received. While paused, received is set to follow,
// leaving no distance between them.
void followReceivedData() {
    T_ssDrives_& r = g_drives;
    const bool live = RecordLive();
    const int32_t delivering = r.ChDisplayEnStatusFormMcu;
    for (int c = 0; c < channelsInUse(); ++c) {
        uint32_t& follow = r.FollowPos[c];
        uint32_t& received = r.PointComData[c];
        int& step = g_tick.followStep[c];
        if (!live) {
            received = follow;
        } else if (delivering & (1 << c)) {
            // Unsigned subtraction read as signed keeps the distance right when a position wraps
            // past 2^32.
            const int32_t d = int32_t(received - follow);
            if (d > step) {
                ++step;
                follow += uint32_t(step);
            } else if (d < step) {
                --step;
                follow = received;
            } else {
                follow += uint32_t(step);
            }
        } else {  // the channel delivers nothing: both move on evenly
            // Adding 2 and clearing bit 0 keeps both positions even: 7 becomes 8, 8 becomes 10.
            follow = (follow + 2) & ~1u;
            received = (received + 2) & ~1u;
        }
    }
}

// Moves one channel a tick: if the next one is hidden too, the following tick moves on. Past the
// last channel it wraps to 0, and the trigger ends up off on both the old and the new channel.
void moveTriggerOffHiddenChannel() {
    T_ssDrives_& r = g_drives;
    const int t = r.TriggerChannel;
    if (t < 0 || t >= kChannelSlots || r.ChannelShown[t] != 0) return;
    r.TriggerEnable[t] = 0;
    int next = t + 1;
    if (next >= channelsInUse()) next = 0;
    r.TriggerChannel = next;
    r.TriggerEnable[next] = 0;
}

// A digital channel triggers on one bit: its level is that bit.
uint8_t digitalLevel(int c) { return uint8_t(1u << (g_drives.DigitalBit[c] & 7)); }

void followDigitalChannels() {
    T_ssDrives_& r = g_drives;
    const int current = r.CurrentChannel;
    if (current >= 0 && current < kChannelSlots && r.DigitalChannel[current]) {
        g_display.measureMode = 0;
        r.TriggerLevel[current] = digitalLevel(current);
    }
    const int t = r.TriggerChannel;
    if (t >= 0 && t < kChannelSlots && r.DigitalChannel[t]) r.TriggerLevel[t] = digitalLevel(t);
}

void announceSamplingMode() {
    if (g_drives.ReplyBytes[2] & kNotRealTimeBit) {
        if (g_tick.samplingModeShown == 1) g_display.hintText = TextEntry(kNotRealTimeEntry);
        g_tick.samplingModeShown = 0;
    } else {
        if (g_tick.samplingModeShown == 0) g_display.hintText = TextEntry(kRealTimeEntry);
        g_tick.samplingModeShown = 1;
    }
}

// Hints appear on crossing 200: from 205 to 198 the waiting text, from 198 to 200 the connected
// one. Until the device is ready, lastWatchdog stays unchanged.
void announceConnection(int watchdog) {
    if (!deviceReady) return;
    if (g_tick.lastWatchdog >= kWatchdogHintLevel && watchdog < kWatchdogHintLevel)
        g_display.hintText = TextEntry(kWaitingEntry);
    if (g_tick.lastWatchdog < kWatchdogHintLevel && watchdog >= kWatchdogHintLevel)
        g_display.hintText = TextEntry(kConnectedEntry);
    g_tick.lastWatchdog = watchdog;
}

// While windowState is 1 the hold is refilled; afterwards kRenderHoldTicks ticks pass without
// drawing, and the next one draws.
void renderPaced() {
    if (g_windowState.windowState == 1) {
        g_tick.renderHold = kRenderHoldTicks;
    } else if (g_tick.renderHold > 0) {
        --g_tick.renderHold;
    } else if (FrameRenderer* renderer = frameRenderer()) {
        renderer->renderFrame();
    }
}

}  // namespace

int ClearAllData() {
    std::memset(g_drives.Ring, 0, sizeof g_drives.Ring);
    g_display.hintText = TextEntry(kClearedEntry);
    return 0;
}

void FollowDeviceDipNumber() {
    if (g_drives.ClockConnectHardware != 0)
        g_drives.DipNumber[0] = g_drives.DeviceDipNumber != 0 ? g_drives.DeviceDipNumber : 1;
}

void SetConnectionHint() { g_display.hintText = TextEntry(deviceReady ? kConnectedEntry : kConnectingEntry); }

void FirstConnectionSetup() {
    if (g_tick.firstConnection == 1) {
        g_tick.firstConnection = 0;
        ResetCursors();
        deviceReady = IdentifyDevice();
        if (deviceReady && g_settings.rememberSettings) {
            const std::string capture = ProgramFilePath(modelName + ".osc");
            g_link.ReadDataFromFileC(capture.c_str(), &g_drives);
            if (uint32_t(g_drives.FileState) & kReadSucceeded) ReadFramesFile(capture);
        }
        for (int c = 0; c < channelsInUse(); ++c) g_settings.probeFactor[c] = 1;
    }
    g_drives.AutoLevelPending = 1;
    // The settings of the model just identified decide the language. The model set-up has
    // loaded them already: loading them again would undo the probe factors' reset above.
    SettleLanguage(g_settingsFiles.lastLoadComplete);  // rebuilds the menus
    SetConnectionHint();
}

bool StartupTick() {
    if (loadRelaxed(g_drives.StartupStage) != 1) return false;
    // Clearing comes first: FirstConnectionSetup may read a stored capture into the same record,
    // and its connection hint replaces the cleared one.
    ClearAllData();
    FirstConnectionSetup();
    // Stored last, because LateDeviceStep takes stage 2 as the end of start-up; it also keeps the
    // next tick from repeating the set-up.
    storeRelaxed(g_drives.StartupStage, 2);
    return true;
}

void MainTick() {
    SendTuningPacket();
    if (g_settings.autoSave != 0) AutoSaveStep();
    if (g_display.testMode >= 1 && g_display.testMode <= 4) ApplyTestRow();
    if (g_display.recreateSurfaces != 0) {
        if (FrameRenderer* renderer = frameRenderer()) renderer->recreateSurfaces();
        g_display.recreateSurfaces = 0;
    }
    g_tick.keyStep = g_keys.ctrl ? 10 : 1;
    g_tick.scrollStep = g_keys.shift && g_keys.ctrl ? 100 : 1;
    g_tick.scrollStep *= ZoomPercent() / 100;
    followReceivedData();
    // Runs before followDigitalChannels, so that a new digital trigger channel gets its level in
    // the same tick.
    moveTriggerOffHiddenChannel();
    followDigitalChannels();
    const int32_t watchdog = g_drives.ClockConnectHardware;
    FollowDeviceDipNumber();
    announceSamplingMode();
    announceConnection(watchdog);
    renderPaced();
    // Comes last, so that a trigger channel moved or switched off above voids the capture in this
    // same tick.
    CaptureStep();
}

}  // namespace norvi
