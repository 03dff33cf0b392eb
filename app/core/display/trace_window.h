#pragma once
// Where each channel's displayed window lies in its ring: following the trigger channel
// (free running, device-triggered stepping, software trigger), dropping a receive backlog
// the display can no longer catch up with, following the display-follow position or a
// recorded frame, and how many ring samples one screen spans at the viewing time base.
// Qt-free; the trace drawing calls it every frame.

#include <cstdint>

namespace norvi {

/// Samples per screen as the display counts them: DipNumber[0] kept to 1..0x7FFFFF, so
/// that a 0 from a capture file never reaches a division and no window exceeds a ring.
int32_t DisplayDipNumber();

/// W = 2 x (ScreenRight - ScreenLeft), the number of half-pixels across the waveform
/// area (1600).
int32_t WaveformHalfPixels();

/// Level of a sample code: 0 and 1 give -1, 2..253 give code - 2, 254 and 255 give 252.
int32_t SampleLevel(int code);

/// Zoom Z in percent (at least 100): the window spans N x Z / 100 ring samples. Lowers
/// TimeSizeOnLock by one when the zoom the time bases ask for would exceed a ring.
int ZoomPercent();
/// The zoom the time bases ask for, changing nothing; limited tells that it would exceed
/// a ring (ZoomPercent then lowers TimeSizeOnLock).
int ZoomPercentAsked(bool& limited);

/// Ring samples one screen of an acquiring channel spans at the viewing time base
/// (N x Z / 100, stored data through StoredWindowSamples), 1 to a ring; changes nothing.
int32_t ScreenWindowSamples();

/// Stored data: the number of window points N' for N points at zoom, setting zoom to
/// the one to use with them.
int32_t StoredWindowSamples(int32_t n, int32_t& zoom);

/// Before the channels are drawn: MeanDivisor by time base, the automatic trigger level,
/// and the trigger channel's window end by its trigger mode.
void AlignTriggerWindow();

/// Every other acquiring channel's window ends as many samples before its receive
/// position as the trigger channel's does.
void SyncChannelWindows();

/// Channel c's window end for this frame: the backlog drop of a live fast time base, or
/// the display-follow position; a recorded frame while one is selected and paused, unless
/// the ring no longer holds that frame's samples.
void PlaceWindowEnd(int c);

/// Ring samples a recorded frame's window reads before its window end (DisplayDipNumber + 2).
uint32_t RecordedFrameSpan();

}  // namespace norvi
