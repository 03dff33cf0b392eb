/*
 * Turns integers into decimal text with an implied point, and bytes into hexadecimal text.
 * FormatFixed and HexDump send each character through Writer, which drops what does not fit, so
 * their loops need no length checks; finish must come last, as it adds the NUL. FormatMillivolts
 * chooses between snprintf and FormatFixed by the value.
 */
#include "core/display/format_fixed.h"

#include <algorithm>
#include <cstdio>

namespace norvi {
namespace {

constexpr size_t kFormatLimit = 30;
constexpr int32_t kMillivoltsShownUpTo = 100;  // from here on in volts
constexpr int kMaxDecimals = 9;  // 10^9 is the largest power of ten in 32 bits

// Appends to a fixed buffer of at least one byte, keeping room for the terminating NUL.
class Writer {
public:
    // One byte is held back, so finish has a place for the NUL even when the buffer is full.
    Writer(char* out, size_t size) : out_(out), room_(size > 0 ? size - 1 : 0) {}
    void put(char c) {
        if (length_ < room_) out_[length_++] = c;
    }
    void digits(uint32_t v, int minimum) {
        // Ten digits hold the largest 32-bit value, 4294967295, and minimum never exceeds
        // kMaxDecimals.
        char reversed[10];
        int n = 0;
        do {
            reversed[n++] = char('0' + v % 10);
            v /= 10;
        } while (v != 0 || n < minimum);
        while (n > 0) put(reversed[--n]);
    }
    void finish() { out_[length_] = '\0'; }

private:
    char* out_;
    size_t room_;
    size_t length_ = 0;
};

void putFixed(Writer& w, int unsignedFlag, int decimals, int32_t value) {
    uint32_t magnitude = uint32_t(value);
    if (unsignedFlag == 0 && value < 0) {
        w.put('-');
        // Negated as unsigned, so the smallest int32_t gives 2147483648 without signed overflow.
        magnitude = 0u - uint32_t(value);
    }
    uint32_t scale = 1;
    for (int d = 0; d < decimals; ++d) scale *= 10;
    w.digits(magnitude / scale, 1);
    uint32_t remainder = magnitude % scale;
    if (remainder == 0) return;
    int shown = decimals;
    // Ends because remainder is not 0. With 3 decimals, 1250 leaves 250, which becomes 25 with two
    // places: 1.25. 1005 leaves 5 with three places, and digits pads it to 1.005.
    while (remainder % 10 == 0) {
        remainder /= 10;
        --shown;
    }
    w.put('.');
    w.digits(remainder, shown);
}

}  // namespace

int FormatFixed(int unsignedFlag, int decimals, char* out, size_t size, const char* format, int32_t value) {
    if (out == nullptr || size == 0) return 1;
    Writer w(out, size);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    size_t length = 0;
    while (format != nullptr && length < kFormatLimit && format[length] != '\0') ++length;
    // A "%" that is the last counted character is dropped, even if a "d" follows beyond the limit.
    for (size_t i = 0; i < length; ++i) {
        if (format[i] != '%') {
            w.put(format[i]);
        } else if (i + 1 < length && format[i + 1] == 'd') {
            putFixed(w, unsignedFlag, decimals, value);
            ++i;
        }
    }
    w.finish();
    return 1;
}

void FormatMillivolts(char* out, size_t size, int32_t mv, const char* mvFormat, const char* vFormat) {
    // Negative values also take this branch, so FormatFixed gets 100 or more: 99 stays in
    // millivolts, 100 reads 0.1.
    if (mv < kMillivoltsShownUpTo)
        std::snprintf(out, size, mvFormat, int(mv));
    else
        FormatFixed(1, 3, out, size, vFormat, mv);
}

const char* HexDump(const uint8_t* bytes, int count, char* out, size_t size) {
    if (out == nullptr || size == 0) return out;
    static constexpr char kHex[] = "0123456789ABCDEF";
    Writer w(out, size);
    for (int i = 0; bytes != nullptr && i < count; ++i) {
        w.put(kHex[bytes[i] >> 4]);
        w.put(kHex[bytes[i] & 15]);
        w.put(' ');
    }
    w.finish();
    return out;
}

}  // namespace norvi
