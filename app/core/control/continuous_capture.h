#pragma once
// The continuous capture of the extension window: successive triggered frames recorded
// into g_recordedFrames, one step per main tick, the START that begins a capture and the
// "<" and ">" that choose a recorded frame while acquisition is paused.

namespace norvi {

/// Frame count the "Frames" box starts with.
inline constexpr int kDefaultCaptureRequest = 10;

/// The continuous-capture recorder, last step of the main tick: the first new trigger
/// frame after a start only arms it, each following one is recorded, and acquisition
/// pauses when captureTarget frames are recorded. A change of trigger channel, a time
/// base of 100 ms/div or slower, or the trigger switched off voids the capture.
void CaptureStep();
/// START: refused at 100 ms/div or slower (hint 80); else a capture of captureRequest
/// frames begins, acquisition starts and the trigger channel's trigger is switched on.
void StartCapture();
/// "<" (direction -1) and ">" (+1): the previous or next recorded frame, within
/// 1..capturedFrames, only while paused after a capture (else hint 82).
void StepRecordedFrame(int direction);
/// The extension window's running number: frames recorded while live, else the frame shown.
int CaptureRunningNumber();

}  // namespace norvi
