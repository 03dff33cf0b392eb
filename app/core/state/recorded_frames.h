#pragma once
// The frames a continuous capture recorded: per channel the window end of each recorded
// frame, and the frame selected for display while acquisition is paused. The capture
// recorder writes them; the trace drawing shows the selected frame in place of the
// followed window.

#include <cstdint>

namespace norvi {

/// Recorded frames are numbered 1 to kRecordedFrames; entry 0 is not used.
inline constexpr int kRecordedFrames = 10000;
inline constexpr int kFramePositionRoom = 10100;

struct RecordedFrames {
    int captureTarget = 0;  // after a completed capture, the frame shown while paused; 0 none
    uint32_t framePositions[8][kFramePositionRoom] = {};  // [channel][frame]: window end
};
/// The capture's frames; a test resets them with g_recordedFrames = {}.
extern RecordedFrames g_recordedFrames;

}  // namespace norvi
