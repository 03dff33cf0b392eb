#pragma once
// The texts of the picture's read-outs, made from the record and the settings into fixed
// buffers: the volts read-out between the horizontal lines with its factor and custom
// conversion, the legend lines, the instantaneous values, the digital lane labels, the
// test-mode line, and the ring position under the pointer. Qt-free; the text drawing
// places them. Their screen elements are updated here too.

#include <cstddef>
#include <cstdint>

namespace norvi {

inline constexpr size_t kReadoutTextSize = 128;
using ReadoutText = char[kReadoutTextSize];

/// The volts read-out of the current channel and where its parts go.
struct VoltsReadout {
    bool shown = false;  // cursorFlags bit 0 set and the current channel shown
    int channel = 0;
    int32_t y = 0;
    int32_t voltsX = 0, factorX = 0, productX = 0, customX = 0;
    ReadoutText volts = "", factor = "", product = "", custom = "";  // custom: "" when none
};

/// Custom multiple and divisor of the current channel: 0 or above maxMultiple becomes 1.
void SanitiseCustomScaling();
/// The volts read-out; elements 58 and 59 active and at its y while shown, else inactive.
void ComputeVoltsReadout(VoltsReadout& out);
/// Legend line of channel c: "CH1: title", with " (v unit/div) " when c has a unit.
void LegendLine(int c, ReadoutText& out);
/// Instantaneous value of channel c at its window's newest sample: "%dmV" or volts.
void ValueLine(int c, ReadoutText& out);
/// Label of lane k of digital channel c: its port letter and k + 1 ("B3").
void LaneLabel(int c, int k, char (&out)[3]);
/// The test-mode line (testMode non-zero).
void TestModeLine(ReadoutText& out);
/// Ring position under the pointer in channel c's window (windowPoints, windowZoom of
/// the last channel drawn).
uint32_t PointerRingPosition(int c);

}  // namespace norvi
