#pragma once
// How a channel's sample codes and picture heights become physical values: the scaling of
// the picture's volts read-out (volts per division over 50 pixels, the volts multiple and
// the probe factor), its custom-channel conversion (add, subtract, multiple, divisor), and
// the value of one sample in those terms. The read-out, the CSV export and the capture
// tool all scale through these functions, so that a file says what the picture says.
//
// Values are integers with implied decimals, as the read-outs count them: the read-out
// itself works in millivolts (0 decimals of a mV), a sample value in microvolts (3).
// Intermediate products are kept in 128 bits and a result beyond 64 bits saturates, so
// that values from a damaged settings or capture file cannot overflow.

#include <cstdint>

namespace norvi {

/// Decimals of a millivolt the CSV values carry: 3, so a value counts microvolts (or
/// millionths of a custom unit).
inline constexpr int kSampleMillivoltDecimals = 3;

/// Height of a sample of channel c above the channel's zero line, in picture pixels, as
/// the trace draws it: its level in the 1-pixel-per-level mode; twice its level above the
/// channel's offset in the 2-pixel-per-level mode (channel's bit in LevelScaleMask).
/// Inversion only turns the picture over and is not applied.
int32_t SampleHeightPixels(int c, int code);

/// The volts read-out's scaling of a height of `pixels` on channel c: volts per division
/// (mV) x pixels / 50, truncated toward zero, then x DisplayVoltageMultiple x the probe
/// factor; in units of 10^-decimals mV (decimals 0 to 3).
int64_t ReadoutMillivolts(int c, int32_t pixels, int decimals);

/// Whether channel c carries a custom conversion: below the channel count, analogue and
/// with a custom title (the read-out then shows "title = value").
bool CustomConversionOn(int c);

/// The read-out's custom conversion of channel c applied to value (units of
/// 10^-decimals mV): ((add - subtract) x 10^decimals + value) x multiple / divisor,
/// truncated toward zero; a multiple or divisor of 0 or above maxMultiple counts as 1.
int64_t CustomChannelValue(int c, int64_t value, int decimals);

/// What one sample code of channel c is worth in a table of values: a digital channel's
/// seven lane bits ((code - 1) AND 0x7F, bit b is lane b + 1); else the read-out's value
/// of the sample's height, through the custom conversion when the channel has one, in
/// units of 10^-(kSampleMillivoltDecimals + 3) V or of the custom unit.
int64_t SampleValue(int c, int code);
/// Decimals of SampleValue(c, ...): 0 for a digital channel, else kSampleMillivoltDecimals + 3.
int SampleValueDecimals(int c);

}  // namespace norvi
