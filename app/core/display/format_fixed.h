#pragma once
// The integer formatter of every read-out: "%d" in a format becomes a number with implied
// decimals (1250 with 3 decimals reads 1.25), and the byte dump of the diagnostic overlay.
// Both write into the caller's fixed buffer and never allocate.

#include <cstddef>
#include <cstdint>

namespace norvi {

/// Copies format (its first 30 characters at most) to out, every "%d" replaced by value
/// with `decimals` implied decimals: a "-" for a negative value unless unsignedFlag is set
/// (then the value counts as unsigned), the integer part, and the remainder's digits
/// after a "." without trailing zeros when it is not 0; a "%" without "d" is dropped.
/// out (size bytes) is always NUL-terminated, cut off when too small. Returns 1.
int FormatFixed(int unsignedFlag, int decimals, char* out, size_t size, const char* format, int32_t value);

/// FormatFixed into a character array.
template <size_t N>
int FormatFixed(int unsignedFlag, int decimals, char (&out)[N], const char* format, int32_t value) {
    return FormatFixed(unsignedFlag, decimals, out, N, format, value);
}

/// A millivolt value as the read-outs show it: below 100 mV mvFormat with its "%d", else
/// vFormat through FormatFixed with three implied decimals (volts), counted unsigned.
void FormatMillivolts(char* out, size_t size, int32_t mv, const char* mvFormat, const char* vFormat);

/// FormatMillivolts into a character array.
template <size_t N>
void FormatMillivolts(char (&out)[N], int32_t mv, const char* mvFormat, const char* vFormat) {
    FormatMillivolts(out, N, mv, mvFormat, vFormat);
}

/// Each of count bytes as two upper-case hexadecimal digits and a blank, into out (size
/// bytes, NUL-terminated, cut off when too small). Returns out.
const char* HexDump(const uint8_t* bytes, int count, char* out, size_t size);

}  // namespace norvi
