#pragma once
// The serial side of a bridge: what the settings of a full report mean for the line to
// the device, and the pacing of bytes at the line's bit rate.
//
// - The bit rate is taken when it lies in 50 to 4,000,000 bit/s; others are refused and
//   the rate stays.
// - Bytes cross the line only with 8 data bits (ByteSize code 3) and parity off
//   (Parity_en 0); any other format garbles them, and the bridge drops them.
// - Nibble 0 of the IO word is the IO line the host drives: bit 1 clear means active
//   (the host writes 9 for on, 11 for off). The line is wired to the device's DTR input,
//   so an active line holds the device's samples back as a raised DTR does.

#include <cstddef>
#include <cstdint>

#include "devsim/bridge_packets.h"

namespace devsim {

inline constexpr uint32_t kMinLineBitRate = 50;
inline constexpr uint32_t kMaxLineBitRate = 4000000;

/// What applying a full report changed.
struct LineChange {
    bool bitRate = false;
    bool format = false;
    bool ioWord = false;
    bool rateRefused = false;  // the report asked for a rate out of range
    bool any() const { return bitRate || format || ioWord; }
};

/// Applies a full report's settings to the line: format and IO word as given, the bit
/// rate when in range.
LineChange applyFullReport(LineSettings* line, const LineSettings& asked);
/// True while the IO line is active (bit 1 of nibble 0 clear).
bool ioLineActive(const LineSettings& line);
/// True when the format lets bytes cross unchanged (8 data bits, no parity).
bool lineCarriesBytes(const LineSettings& line);

/// Paces bytes at a bit rate, 10 bits per byte (start bit, 8 data bits, stop bit). The
/// budget builds up with time for at most 50 ms, like a UART's small FIFO.
class LinePacer {
public:
    /// Bytes that may cross by nowMs at bitRate.
    size_t allowance(uint32_t nowMs, uint32_t bitRate);
    /// Takes n bytes of the allowance.
    void spend(size_t n);

private:
    bool started_ = false;
    uint32_t lastMs_ = 0;
    uint64_t milliBits_ = 0;
};

}  // namespace devsim
