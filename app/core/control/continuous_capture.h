#pragma once
// The continuous capture of the extension window: successive triggered frames recorded
// into g_recordedFrames, one step per main tick.

namespace norvi {

/// The continuous-capture recorder, last step of the main tick.
void CaptureStep();

}  // namespace norvi
