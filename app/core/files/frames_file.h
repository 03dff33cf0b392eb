#pragma once
// The recorded frames kept beside a capture file: NAME.frames next to NAME.osc holds the
// frames of the last completed continuous capture (their window ends, the frame chosen,
// the counters) and a fingerprint of the capture file it belongs to, so that opening the
// capture again lets the operator step through its frames.
//
// Layout, version 1, all integers little-endian:
//   0  8 bytes  "NORVIFRM"
//   8  uint32   version, 1
//  12  uint32   n, channels in use when saved (1..8)
//  16  uint32   trigger channel of the capture (0..n-1)
//  20  uint32   f, capturedFrames (1..10000)
//  24  uint32   captureTarget, the frame chosen (1..f)
//  28  uint32   captureCounter (1..10000)
//  32  uint64   size of the capture file
//  40  uint32   CRC-32 of the capture file's first min(size, 65536) bytes
//  44  uint32   [f][n] window ends: frame 1 channel 0, frame 1 channel 1, ...
//      uint32   [n] newest receive position written per channel
//      uint32   CRC-32 of every byte before it
// (CRC-32: the IEEE polynomial, reflected, as zip and Ethernet use it.)

#include <string>

namespace norvi {

/// NAME.frames beside NAME.osc (or beside a capture of any other name, its name + ".frames").
std::string FramesFilePath(const std::string& capturePath);

/// After a capture was written to capturePath: writes the recorded frames beside it when
/// a completed capture can be stepped through, else removes a frames file left there.
/// 1 on success, 0 when the file could not be written or removed.
int WriteFramesFile(const std::string& capturePath);

enum class FramesFileResult {
    Restored,  // the frames are back: captureTarget, counters and positions as saved
    None,      // no frames file beside the capture
    Damaged,   // a frames file that is not whole (hint shown)
    Mismatch,  // a whole frames file of another capture or channel set (hint shown)
};
/// After a capture was read from capturePath into the record: the frames of the data
/// that was shown before are dropped, and those kept beside the capture are read back
/// when the whole file is valid and belongs to this capture and the record.
FramesFileResult ReadFramesFile(const std::string& capturePath);

}  // namespace norvi
