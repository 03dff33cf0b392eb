/*
 * Notes where each channel's window ends whenever the trigger channel's window end moves, until
 * the wanted number of frames is reached, then pauses acquisition. StartCapture sets the target
 * and starts the run, CaptureStep records tick by tick, and StepRecordedFrame moves through the
 * result. All share g_recordedFrames, whose captureTarget changes meaning: the frame count wanted
 * while live, the frame chosen once paused.
 */
#include "core/control/continuous_capture.h"

#include <algorithm>

#include "core/control/run_toggles.h"
#include "core/display/trace_window.h"
#include "core/lang/extension_hints.h"
#include "core/lang/text_tables.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

namespace norvi {
namespace {

constexpr int kPausedEntry = 65;
constexpr int kStartedEntry = 79;
constexpr int kSlowTimebaseEntry = 80;
constexpr int kFrameChosenEntry = 81;
constexpr int kNoCaptureEntry = 82;
constexpr uint8_t kFirstUntriggered = 32;  // 100 ms/div: no triggering from here on

int channelsInUse() { return std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels); }

// The range test on t also protects CaptureStep, which indexes its arrays with t after this has
// returned false.
bool captureVoid(int t) {
    const T_ssDrives_& r = g_drives;
    if (t != g_recordedFrames.captureChannel || t < 0 || t >= kMaxChannels) return true;
    return r.TimeSizeAdj >= kFirstUntriggered || !ChannelAcquiring(t) || (r.TriggerEnable[t] & 3) == 0;
}

void recordFrame() {
    RecordedFrames& f = g_recordedFrames;
    // Slots run from 1 to kRecordedFrames: counter 0 fills slot 1, and a counter at
    // kRecordedFrames wraps to slot 1 again.
    const int k = f.captureCounter % kRecordedFrames + 1;
    for (int c = 0; c < channelsInUse(); ++c) f.framePositions[c][k] = g_drives.WindowEnd[c];
    f.captureCounter = k;
}

}  // namespace

void CaptureStep() {
    NoteWrittenData();
    RecordedFrames& f = g_recordedFrames;
    const int t = g_drives.TriggerChannel;
    if (f.captureTarget == 0 || captureVoid(t)) {
        f.captureTarget = 0;
        f.captureCounter = 0;
        // Taking over the new channel here lets a capture started after a channel change pass
        // captureVoid's comparison.
        f.captureChannel = t;
        return;
    }
    if (!RecordLive()) return;
    const uint32_t p = g_drives.WindowEnd[t];
    if (p == f.lastPosition[t]) return;  // no new frame
    if (f.armed == 0) {
        f.armed = 1;  // the first new frame after the start only arms the recorder
    } else {
        recordFrame();
        if (f.captureCounter == f.captureTarget) {
            // Keeps the full count as the upper limit for StepRecordedFrame, which changes
            // captureTarget.
            f.capturedFrames = f.captureTarget;
            ToggleRun();
            f.armed = 0;
            g_display.hintText = TextEntry(kPausedEntry);
        }
    }
    f.lastPosition[t] = p;
}

void StartCapture() {
    T_ssDrives_& r = g_drives;
    if (r.TimeSizeAdj >= kFirstUntriggered) {
        g_display.hintText = TextEntry(kSlowTimebaseEntry);
        return;
    }
    RecordedFrames& f = g_recordedFrames;
    f.captureCounter = 0;
    f.captureTarget = f.captureRequest;
    f.capturedFrames = 0;
    // Run and trigger are switched by toggles, so each is called only when its state is not yet
    // the wanted one.
    if (!RecordLive()) ToggleRun();
    const int t = r.TriggerChannel;
    if (t >= 0 && t < kChannelSlots && (r.TriggerEnable[t] & 1) == 0) ToggleTrigger();
    g_display.hintText = TextEntry(kStartedEntry);
}

void StepRecordedFrame(int direction) {
    RecordedFrames& f = g_recordedFrames;
    if (f.captureTarget == 0 || f.captureCounter == 0 || RecordLive()) {
        g_display.hintText = TextEntry(kNoCaptureEntry);
        return;
    }
    if (direction > 0 && f.captureTarget < f.capturedFrames) ++f.captureTarget;
    if (direction < 0 && f.captureTarget > 1) --f.captureTarget;
    // The chosen number stands even when the intact test fails; the hint is what tells the user.
    g_display.hintText = RecordedFrameIntact(f.captureTarget, RecordedFrameSpan())
                             ? TextEntry(kFrameChosenEntry)
                             : ExtensionHintText(ExtensionHint::FrameOverwritten);
}

int CaptureRunningNumber() {
    return RecordLive() ? g_recordedFrames.captureCounter : g_recordedFrames.captureTarget;
}

}  // namespace norvi
