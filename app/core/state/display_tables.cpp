/*
 * Turns setting indices into times, factors, volts and colours by table lookup, forcing each index
 * into range first. Time steps below index 38 are a mantissa times a power of ten in nanoseconds;
 * those from 38 on come from the table of slow steps. The factor and volts limits are read on each
 * call, so a replaced table takes effect at once.
 */
#include "core/state/display_tables.h"

#include <algorithm>

namespace norvi {

const int32_t kSlowTimebaseS[16] = {1, 2, 4, 5, 10, 15, 25, 50, 100, 125, 225, 450, 900, 1800, 2700, 3600};

namespace {
// Four steps per decade: 1-2-4-5, not 1-2-5.
constexpr int kMantissa[4] = {1, 2, 4, 5};
constexpr int kLastSlowIndex = kFirstSlowTimebase + 15;  // 53: exists, never reached
constexpr int64_t kNsPerSecond = 1000000000;
}  // namespace

int32_t SlowTimebaseS(int index) {
    if (index < kFirstSlowTimebase) return 1;
    return kSlowTimebaseS[std::min(index, kLastSlowIndex) - kFirstSlowTimebase];
}

int timebaseMantissa(int index) { return kMantissa[std::clamp(index, 0, kFirstSlowTimebase) % 4]; }

int timebaseDecade(int index) { return std::clamp(index, 0, kFirstSlowTimebase) / 4; }

int64_t timebaseNs(int index) {
    index = std::clamp(index, 0, kLastSlowIndex);
    // Index 37 gives 2 x 10^9 ns and index 38 gives 4 x 1 s, so the two ranges join up. The
    // product must be 64-bit: the largest, 4 x 3600 s, is 1.44 x 10^13 ns.
    if (index >= kFirstSlowTimebase) return 4 * SlowTimebaseS(index) * kNsPerSecond;
    int64_t ns = timebaseMantissa(index);
    for (int d = timebaseDecade(index); d > 0; --d) ns *= 10;
    return ns;
}

FactorTable factorTable;
VoltsTable voltsTable;

int32_t FactorValue(int index) {
    // usable is a count, hence the - 1: 16 makes 15 (50000) the last index and keeps 100000 out of
    // reach. A count of 0 or less still yields entry 0.
    const int last = std::clamp(factorTable.usable, 1, kFactorTableRoom) - 1;
    return factorTable.values[std::clamp(index, 0, last)];
}

int32_t VoltsValue(int index) {
    // highestIndex is already an index, so nothing is subtracted here, unlike in FactorValue.
    const int last = std::clamp(voltsTable.highestIndex, 0, kVoltsTableRoom - 1);
    return voltsTable.values[std::clamp(index, 0, last)];
}

// White is black's colour XOR 0xFFFFFF for grid, differential trace and labels.
const Colour kBackgroundColour[2] = {rgb(0, 0, 0), rgb(255, 255, 255)};
const Colour kGridColour[2] = {rgb(60, 60, 60), rgb(195, 195, 195)};
const Colour kDiffColour[2] = {rgb(255, 190, 236), rgb(0, 65, 19)};
const Colour kDigitalLabelColour[2] = {rgb(130, 170, 210), rgb(125, 85, 45)};

const Colour kChannelColour[2][2][8] = {
    {
        // normal, on either background
        {rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 0), rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
         rgb(128, 128, 0), rgb(128, 0, 128)},
        {rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 0), rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
         rgb(128, 128, 0), rgb(128, 0, 128)},
    },
    {
        // faded, black background
        {rgb(80, 0, 80), rgb(0, 80, 80), rgb(80, 80, 0), rgb(80, 0, 0), rgb(0, 80, 0), rgb(0, 0, 80),
         rgb(40, 40, 0), rgb(40, 0, 40)},
        // faded, white background
        {rgb(255, 170, 255), rgb(170, 255, 255), rgb(255, 255, 170), rgb(255, 170, 170), rgb(170, 255, 170),
         rgb(170, 170, 255), rgb(255, 255, 200), rgb(255, 200, 255)},
    },
};

int BackgroundIndex(int background) { return background == 1 ? 1 : 0; }

Colour BackgroundColour(int background) { return kBackgroundColour[BackgroundIndex(background)]; }
Colour GridColour(int background) { return kGridColour[BackgroundIndex(background)]; }
Colour DiffColour(int background) { return kDiffColour[BackgroundIndex(background)]; }
Colour DigitalLabelColour(int background) { return kDigitalLabelColour[BackgroundIndex(background)]; }

Colour ChannelColour(bool faded, int background, int channel) {
    // The mask wraps instead of clamping: channel 8 takes the colour of 0, and -1 that of 7.
    return kChannelColour[faded ? 1 : 0][BackgroundIndex(background)][channel & 7];
}

}  // namespace norvi
