#pragma once
// Time read-outs: the time base label of the "mS/Div" field, and the period, frequency
// and speed of a distance in pixels at a time base (the frequency read-out of the
// status bar and the panel's "Freq" field).

#include <cstddef>

namespace norvi {

inline constexpr size_t kPeriodTextSize = 100;
/// The text FormatPeriod writes.
extern char periodText[kPeriodTextSize];

/// The period b pixels span at time base a, its frequency and, with withRpm, the
/// revolutions per minute, into periodText: "100mS/10Hz/600RPM", "740uS/1.35kHz",
/// "1S  "; "----" for b = 0. A negative b counts as its magnitude.
void FormatPeriod(int timebaseIndex, int pixels, int withRpm);

/// Time per division of a time base index as the panel shows it: "100 mS", "4 S".
void TimebaseLabel(int index, char* out, size_t size);

}  // namespace norvi
