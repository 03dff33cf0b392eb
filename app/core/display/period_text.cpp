/*
 * Converts pixel distances and time base indices into time texts. FormatPeriod normalises the
 * period to a mantissa and an exponent, picks the unit from the exponent and derives frequency and
 * speed from the scaled value. Its result stays in the shared periodText until the next call
 * overwrites it; TimebaseLabel writes to the caller's buffer.
 */
#include "core/display/period_text.h"

#include <cstdio>
#include <cstring>

#include "core/display/format_fixed.h"
#include "core/state/display_tables.h"
#include "core/state/wrap_math.h"

namespace norvi {

char periodText[kPeriodTextSize];

namespace {

constexpr int32_t kPeriodDigitsLow = 50000;    // normalised to four significant digits
constexpr int32_t kPeriodDigitsHigh = 10000;
constexpr int32_t kFrequencyScale = 100000000;  // v thousandths -> f hundredths
constexpr int32_t kPixelsPerDivisionFactor = 20;  // a pixel is a fiftieth of a division: 1000 / 50
constexpr int kSecondsExponent = 9;
constexpr int kMillisExponent = 6;
constexpr int kMicrosExponent = 3;

int32_t timesPowerOfTen(int32_t v, int exponent) {
    for (; exponent > 0; --exponent) v = mul32(v, 10);
    return v;
}

}  // namespace

void FormatPeriod(int a, int b, int withRpm) {
    char suffix[64] = "  ";
    if (b == 0) {
        std::snprintf(periodText, sizeof periodText, "----");
        return;
    }
    if (b < 0) b = sub32(0, b);
    int32_t m;
    int e;
    if (a < kFirstSlowTimebase) {
        m = timebaseMantissa(a);
        e = timebaseDecade(a);
    } else {
        m = 4 * SlowTimebaseS(a);
        e = kSecondsExponent;
    }
    // With b = 50, m = 1 and e = 8, v is 1000 and the loops end there again; the millisecond
    // branch makes it 100000, which reads 100mS/10Hz, plus /600RPM when asked for.
    int32_t v = mul32(mul32(b, m), kPixelsPerDivisionFactor);  // v x 10^(e - 12) seconds
    // Scaling up to 50000 or more and then down below 10000 leaves 1000 to 9999, unless e reaches
    // 0 first.
    while (v < kPeriodDigitsLow && e > 0) {
        v = mul32(v, 10);
        --e;
    }
    while (v >= kPeriodDigitsHigh && e > 0) {
        v /= 10;
        ++e;
    }
    const char* unit;
    const char* frequencyUnit = nullptr;
    if (e >= kSecondsExponent) {
        v = timesPowerOfTen(v, e - kSecondsExponent);
        unit = "%dS";
    } else if (e >= kMillisExponent) {
        v = timesPowerOfTen(v, e - kMillisExponent);
        unit = "%dmS";
        frequencyUnit = "/%dHz";
    } else if (e >= kMicrosExponent) {
        v = timesPowerOfTen(v, e - kMicrosExponent);
        unit = "%duS";
        frequencyUnit = "/%dkHz";
    } else {
        v = timesPowerOfTen(v, e);
        unit = "%dnS";
        frequencyUnit = "/%dMHz";
    }
    FormatFixed(0, 3, periodText, unit, v);
    if (frequencyUnit != nullptr) {
        // The reciprocal of milliseconds is kHz, so the scale carries a further factor of 1000 to
        // give Hz; the shorter units shift alike. A zero v counts as 1 to avoid dividing by zero.
        const int32_t f = div32(kFrequencyScale, v == 0 ? 1 : v);
        FormatFixed(0, 2, suffix, frequencyUnit, f);
        // Only in the millisecond branch is f in hundredths of a hertz, as the factor 60 needs.
        if (withRpm && e >= kMillisExponent) {
            char rpm[32];
            FormatFixed(0, 2, rpm, "/%dRPM", mul32(60, f));
            std::strncat(suffix, rpm, sizeof suffix - std::strlen(suffix) - 1);
        }
    }
    std::strncat(periodText, suffix, sizeof periodText - std::strlen(periodText) - 1);
}

void TimebaseLabel(int index, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    if (index >= kFirstSlowTimebase) {
        std::snprintf(out, size, "%d S", 4 * SlowTimebaseS(index));
        return;
    }
    const int64_t t = timebaseNs(index);
    if (t >= 1000000000)
        std::snprintf(out, size, "%d S", int(t / 1000000000));
    else if (t >= 1000000)
        std::snprintf(out, size, "%d mS", int(t / 1000000));
    else if (t < 1000)
        std::snprintf(out, size, "%d nS", int(t));
    else
        std::snprintf(out, size, "%d uS", int(t / 1000));
}

}  // namespace norvi
