/*
 * Turns command ids into state changes and into the enabled and ticked bits shown for them. A
 * handler takes its channel, width or direction from the id where it needs one, then changes the
 * shared state itself or calls an operation such as StepTimebase or VoltageStep, and may leave a
 * hint. The update rules work out their answer from the current state on each call, so handlers
 * don't report results to the menu. Window changes are only requested, as bits in
 * g_display.windowRequest.
 */
#include "core/commands/menu_commands.h"

#include "core/commands/channel_commands.h"
#include "core/control/run_toggles.h"
#include "core/commands/command_table.h"
#include "core/commands/hint.h"
#include "core/commands/key_operations.h"
#include "core/control/main_tick.h"
#include "core/control/window_state.h"
#include "core/display/layout.h"
#include "core/lang/text_tables.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_exit.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"
#include "core/state/tick_state.h"

namespace norvi {
namespace {

// First ids of the per-channel ranges: channel n is first + n.
constexpr uint32_t kShowChannelFirst = 32782;
constexpr uint32_t kDiffChannelBFirst = 32790;
constexpr uint32_t kDiffChannelAFirst = 32798;
constexpr uint32_t kLineWidthFirst = 32860;  // 1 pixel; 32863 is 4
constexpr uint32_t kReverseFirst = 32850;
constexpr uint32_t kMeasurementFirst = 32777;  // off, peak, top, bottom
constexpr uint32_t kTriggerChannelFirst = 32838;
constexpr uint32_t kShorterTimeDomain = 32814;
constexpr uint32_t kEnglishItem = 32775;
constexpr uint32_t kChineseItem = 32776;

// Voltage buttons by channel: CH1's pair is 32818/32817, every later channel's 2 ids on.
constexpr uint32_t kVoltsDown[8] = {32818, 32819, 32821, 32823, 32825, 32827, 32829, 32831};
// Channel 0 has its up id below its down id, the later channels the other way round: 32817 up,
// 32818 down, then 32819 down, 32820 up. Parity therefore doesn't tell the direction, and
// VoltageButton searches both tables.
constexpr uint32_t kVoltsUp[8] = {32817, 32820, 32822, 32824, 32826, 32828, 32830, 32832};

// Hints, by text entry.
constexpr int kHintDifferential = 29;
constexpr int kHintShorter = 30;
constexpr int kHintLonger = 31;
constexpr int kHintFitWindow = 38;
constexpr int kHintFullScreen = 39;
constexpr int kHintBackground = 40;
constexpr int kHintRising = 62;
constexpr int kHintFalling = 63;
constexpr int kHintStarted = 64;
constexpr int kHintPaused = 65;
constexpr int kHintMaximised = 95;

constexpr int kFitRequest = 1;         // windowRequest bit 0
constexpr int kFullScreenRequest = 2;  // windowRequest bit 1
constexpr int kMaximised = 2, kNormal = 3;

constexpr int kEnabled = kCommandEnabled;

int enabledTicked(bool ticked) { return kEnabled | (ticked ? kCommandTicked : 0); }
// A disabled command returns 0, so it loses its tick as well, whatever the state behind it.
int enabledIf(bool enabled, bool ticked) { return enabled ? enabledTicked(ticked) : 0; }

// In the range from 32850, id 32853 gives 3. The mask keeps the result within 0..7 for any id, so
// inUse needs no lower check.
int channelOf(uint32_t id, uint32_t first) { return int(id - first) & 7; }
bool inUse(int c) { return c < g_drives.ChannelCount; }
bool analogueInUse(int c) { return inUse(c) && g_drives.DigitalChannel[c] == 0; }
bool shown(int c) { return (g_drives.ChannelShown[c] & 1) != 0; }
// An out-of-range trigger channel reads slot 0, so callers can index the per-channel arrays
// without a check of their own.
int triggerSlot() { return g_drives.TriggerChannel >= 0 && g_drives.TriggerChannel < kChannelSlots ? g_drives.TriggerChannel : 0; }

}  // namespace

// ---- Handlers ----------------------------------------------------------------------

void RememberSettingsCommand(uint32_t) { g_settings.rememberSettings = g_settings.rememberSettings == 0 ? 1 : 0; }

void ExitCommand(uint32_t) { ExitProgram(); }

void BestScreenSizeCommand(uint32_t) {
    // A maximised window gets a hint but no request; FullScreenCommand returns without a hint in
    // the same case.
    if (g_windowState.windowState == kMaximised) {
        SetHint(kHintMaximised);
        return;
    }
    g_display.windowRequest |= kFitRequest;
    SetHint(kHintFitWindow);
}

void FullScreenCommand(uint32_t) {
    if (g_windowState.windowState == kMaximised) return;
    g_display.windowRequest |= kFullScreenRequest;
    SetHint(kHintFullScreen);
}

void ShowChannelCommand(uint32_t id) { ShowChannel(channelOf(id, kShowChannelFirst)); }

void DifferentialCommand(uint32_t) {
    ToggleDiff();
    SetHint(kHintDifferential);
}

void DiffChannelBCommand(uint32_t id) {
    const int n = channelOf(id, kDiffChannelBFirst);
    if (inUse(n)) g_drives.DiffChannelB = n;
}

void DiffChannelACommand(uint32_t id) {
    const int n = channelOf(id, kDiffChannelAFirst);
    if (inUse(n)) g_drives.DiffChannelA = n;
}

void LineWidthCommand(uint32_t id) { g_settings.lineWidth = int32_t(id - kLineWidthFirst) + 1; }

void BackgroundCommand(uint32_t) {
    g_settings.background = (g_settings.background + 1) % 2;
    SetHint(kHintBackground);
}

void ReverseCommand(uint32_t id) {
    int& invert = g_display.invert[channelOf(id, kReverseFirst)];
    // Flips every bit, so 0 becomes -1 and back. Readers must test bit 0, as ReverseState and the
    // trigger marker's drag do, and not compare with 1.
    invert = ~invert;
}

void MeasurementCommand(uint32_t id) { SelectMeasurementMode(int(id - kMeasurementFirst) & 3); }

void TriggerChannelCommand(uint32_t id) { SelectTriggerChannel(channelOf(id, kTriggerChannelFirst)); }

void TriggerSwitchCommand(uint32_t) { TriggerSwitch(); }

void TriggerDirectionCommand(uint32_t) {
    ToggleEdge();
    // Read after ToggleEdge, so the hint names the edge now in force: nonzero is rising, 0
    // falling.
    SetHint(g_drives.TriggerEdge[triggerSlot()] != 0 ? kHintRising : kHintFalling);
}

void SwitchLanguageCommand(uint32_t) { CycleLanguage(); }

void LanguageCommand(uint32_t id) {
    SetLanguage(id == kEnglishItem ? kEnglish : id == kChineseItem ? kChinese : kCustomLanguage);
}

void StartPauseCommand(uint32_t) {
    ToggleRun();
    // Asked after ToggleRun, so it tells the new state. Only a start resets captureTarget; a pause
    // leaves it alone here.
    if (RecordLive()) {
        SetHint(kHintStarted);
        g_recordedFrames.captureTarget = 0;
    } else {
        SetHint(kHintPaused);
    }
}

void TimeDomainCommand(uint32_t id) {
    const bool shorter = id == kShorterTimeDomain;
    // The hint follows even when StepTimebase is at a limit and changes nothing.
    StepTimebase(shorter ? -1 : +1);
    SetHint(shorter ? kHintShorter : kHintLonger);
}

void VoltageCommand(uint32_t id) {
    int channel = 0, direction = 0;
    if (VoltageButton(id, channel, direction)) VoltageStep(channel, direction);
}

void ClearAllDataCommand(uint32_t) { ClearAllData(); }

// ---- Update rules --------------------------------------------------------------------

int RememberSettingsState(uint32_t) { return enabledTicked(g_settings.rememberSettings != 0); }

int FitWindowState(uint32_t) { return g_windowState.windowState == kNormal ? kEnabled : 0; }

int ShowChannelState(uint32_t id) {
    const int n = channelOf(id, kShowChannelFirst);
    return enabledIf(inUse(n), shown(n));
}

int DifferentialState(uint32_t) {
    const T_ssDrives_& r = g_drives;
    // Being switched on is not enough for the tick: both inputs must be acquiring too. The masks
    // keep the stored channel numbers within 0..7.
    return enabledTicked((r.DiffOn & 1) != 0 && ChannelAcquiring(r.DiffChannelA & 7) && ChannelAcquiring(r.DiffChannelB & 7));
}

int DiffChannelBState(uint32_t id) {
    const int n = channelOf(id, kDiffChannelBFirst);
    return enabledIf(analogueInUse(n), g_drives.DiffChannelB == n);
}

int DiffChannelAState(uint32_t id) {
    const int n = channelOf(id, kDiffChannelAFirst);
    return enabledIf(analogueInUse(n), g_drives.DiffChannelA == n);
}

int LineWidthState(uint32_t id) {
    // A width of 0 equals none of the items' widths 1..4, so without this no item would be ticked.
    // The write happens only when the first item is asked for its state.
    if (id == kLineWidthFirst && g_settings.lineWidth == 0) g_settings.lineWidth = 1;
    return enabledTicked(g_settings.lineWidth == int32_t(id - kLineWidthFirst) + 1);
}

int ReverseState(uint32_t id) {
    const int n = channelOf(id, kReverseFirst);
    return enabledIf(analogueInUse(n), (g_display.invert[n] & 1) != 0);
}

int MeasurementState(uint32_t id) { return enabledTicked((g_display.measureMode & 3) == int(id - kMeasurementFirst)); }

int TriggerChannelState(uint32_t id) {
    const int n = channelOf(id, kTriggerChannelFirst);
    const T_ssDrives_& r = g_drives;
    // Being the trigger channel does not earn the tick alone; the channel must also be shown and
    // have its trigger on.
    return enabledIf(inUse(n), (r.TriggerEnable[n] & 1) != 0 && shown(n) && r.TriggerChannel == n);
}

int TriggerSwitchState(uint32_t) {
    const int t = triggerSlot();
    return enabledTicked((g_drives.TriggerEnable[t] & 1) != 0 && shown(t));
}

// Ticked means the falling edge, the one stored as 0.
int TriggerDirectionState(uint32_t) { return enabledTicked(g_drives.TriggerEdge[triggerSlot()] == 0); }

// The tick stands for paused, not for running.
int StartPauseState(uint32_t) { return enabledTicked(!RecordLive()); }

int VoltageState(uint32_t id) {
    int channel = 0, direction = 0;
    if (!VoltageButton(id, channel, direction)) return 0;
    return enabledIf(inUse(channel), shown(channel));
}

int SamplingModeState(uint32_t) { return g_tick.samplingModeShown == 1 ? kEnabled : 0; }

bool VoltageButton(uint32_t id, int& channel, int& direction) {
    // Id 32820 matches kVoltsUp at c = 1, giving channel 1 and direction +1. Without a match the
    // outputs stay untouched, so callers go by the returned bool.
    for (int c = 0; c < 8; ++c) {
        if (id == kVoltsDown[c] || id == kVoltsUp[c]) {
            channel = c;
            direction = id == kVoltsDown[c] ? -1 : +1;
            return true;
        }
    }
    return false;
}

}  // namespace norvi
