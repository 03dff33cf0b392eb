#pragma once
// The frames a continuous capture recorded: per channel the window end of each recorded
// frame, the frame selected for display while acquisition is paused, and the recorder's
// own counters. The capture recorder writes them; the trace drawing shows the selected
// frame in place of the followed window, as long as the ring still holds its samples.

#include <cstdint>

namespace norvi {

/// Recorded frames are numbered 1 to kRecordedFrames; entry 0 is not used.
inline constexpr int kRecordedFrames = 10000;
inline constexpr int kFramePositionRoom = 10100;

struct RecordedFrames {
    int captureRequest = 0;  // frame count of the "Frames" box; 10 once the window is created
    int captureTarget = 0;   // after a completed capture, the frame shown while paused; 0 none
    int captureCounter = 0;  // frames recorded so far
    int capturedFrames = 0;  // frames recorded by the last completed capture
    uint8_t armed = 0;       // a first new frame has been seen since the (re)start
    int captureChannel = 0;  // trigger channel at the last check
    uint32_t lastPosition[8] = {};   // per channel, the window end seen on the previous tick
    uint32_t newestWritten[8] = {};  // per channel, the furthest receive position seen while live
    uint32_t framePositions[8][kFramePositionRoom] = {};  // [channel][frame]: window end
};
/// The capture's frames; a test resets them with g_recordedFrames = {}.
extern RecordedFrames g_recordedFrames;

/// Keeps newestWritten up with the receive positions while the record is live: the ring
/// has overwritten everything more than a ring's length behind them.
void NoteWrittenData();
/// True while the ring still holds the samples of recorded frame 1..kRecordedFrames: for
/// every shown channel below ChannelCount, the span samples before the frame's window end
/// lie within a ring's length behind the newest sample written. A frame the ring has
/// wrapped past is stale: other, newer data lies where its samples were.
bool RecordedFrameIntact(int frame, uint32_t span);

}  // namespace norvi
