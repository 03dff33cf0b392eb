/*
 * Scales sample codes to physical values. SampleValue chains the others for an analogue channel:
 * code to height, height to microvolts, then the custom conversion if the channel has one.
 * Products are formed in 128 bits and clamped to 64 on return, and the settings arrays are read
 * through slotOf, which maps a channel out of range to slot 0.
 */
#include "core/display/sample_scale.h"

#include <limits>

#include "core/display/trace_window.h"
#include "core/state/channel_scale.h"
#include "core/state/model_globals.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

using Wide = __int128;

constexpr int32_t kPixelsPerDivision = 50;
constexpr int kMaxDecimals = 3;
constexpr int32_t kPowerOfTen[kMaxDecimals + 1] = {1, 10, 100, 1000};
constexpr int kDigitalLaneMask = 0x7F;

int slotOf(int c) { return c >= 0 && c < kChannelSlots ? c : 0; }

int64_t saturated(Wide v) {
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    constexpr int64_t least = std::numeric_limits<int64_t>::min();
    return v > most ? most : v < least ? least : int64_t(v);
}

int64_t powerOfTen(int decimals) { return kPowerOfTen[decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals]; }

// A custom multiple or divisor as the read-out uses it: 0 or above maxMultiple counts as 1.
uint32_t sane(uint32_t v) { return v == 0 || v > uint32_t(g_model.maxMultiple) ? 1 : v; }

bool digital(int c) { return g_drives.DigitalChannel[slotOf(c)] != 0; }

}  // namespace

int32_t SampleHeightPixels(int c, int code) {
    const int s = slotOf(c);
    const int32_t level = SampleLevel(code);
    if ((uint32_t(g_drives.LevelScaleMask) >> (s & 7) & 1) == 0) return level;
    return 2 * (level - g_drives.ChannelOffset[s]);
}

int64_t ReadoutMillivolts(int c, int32_t pixels, int decimals) {
    // Dividing before the multiple and probe factor fixes the rounding: 5 mV x 7 pixels / 50 is 0
    // with 0 decimals but 700 with 3.
    const Wide height = Wide(VoltsPerDivMv(c)) * pixels * powerOfTen(decimals) / kPixelsPerDivision;
    return saturated(height * VoltsMultiple() * ProbeFactorOf(c));
}

bool CustomConversionOn(int c) {
    return c >= 0 && c < g_drives.ChannelCount && c < kChannelSlots && !digital(c) && !CustomTitle(c).empty();
}

int64_t CustomChannelValue(int c, int64_t value, int decimals) {
    const int s = slotOf(c);
    // Widening before the subtraction lets a smaller add give a negative offset. Add 500, subtract
    // 100 and 3 decimals make 400000; with value 600000, multiple 3 and divisor 2 the result is
    // 1500000.
    const Wide offset = (Wide(g_settings.customAdd[s]) - g_settings.customSubtract[s]) * powerOfTen(decimals);
    return saturated((offset + value) * sane(g_settings.customMultiple[s]) / sane(g_settings.customDivisor[s]));
}

int64_t SampleValue(int c, int code) {
    // Code 6 gives 5, binary 101, so lanes 1 and 3 are set.
    if (digital(c)) return (code - 1) & kDigitalLaneMask;
    const int64_t microvolts = ReadoutMillivolts(c, SampleHeightPixels(c, code), kSampleMillivoltDecimals);
    return CustomConversionOn(c) ? CustomChannelValue(c, microvolts, kSampleMillivoltDecimals) : microvolts;
}

int SampleValueDecimals(int c) { return digital(c) ? 0 : kSampleMillivoltDecimals + 3; }

}  // namespace norvi
