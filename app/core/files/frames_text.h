#pragma once
// "Save frames": every recorded frame of the shown channels as text, each frame a block
// in the layout of the screen data export headed by its frame number, for reading into a
// spreadsheet. A frame whose samples the ring no longer holds is named, not written.

#include <cstdint>
#include <string>

namespace norvi {

/// The screen data export's header line and the empty line after it, for the channels
/// whose shown bit is set: five blanks, TAB, "chN" TAB per channel, CR LF, CR LF.
void AppendScreenHeader(std::string& out);
/// Row r of a screen whose windows end at ends[0..7]: "-" r in four digits, TAB, then per
/// shown channel the sample r + 1 before its window end as three digits and a TAB; CR LF.
void AppendScreenRow(std::string& out, int32_t r, const uint32_t (&ends)[8]);

/// Writes frames 1..capturedFrames to path, each block headed by "frame" TAB number TAB
/// CR LF (a frame the ring has wrapped past: "overwritten" TAB after its number, and no
/// rows) and followed by an empty line. 1 written, 0 failed or no completed capture.
int WriteFramesText(const std::string& path);
/// The "Save frames" button: without a completed capture only a hint; else the save
/// dialog (default "Norvi", type txt) and WriteFramesText, "Error:%s!" when it fails.
void SaveFramesCommand();

}  // namespace norvi
