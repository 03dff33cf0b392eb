#pragma once
// The periods the spectrum reads off its bars for the current channel: the one under
// vertical line 2, which replaces the distance between the vertical lines in the
// frequency read-out (and hides vertical line 1) while it is not 0, and the one under the
// peak marker, which feeds the panel's "Freq" field. The spectrum writes them every
// frame; 0 while no spectrum is shown.

#include <cstdint>

namespace norvi {

struct SpectrumPeriods {
    int32_t spectrumPeriodPx = 0;      // period in pixels of the bin under vertical line 2
    int32_t markerPeriodPx = 0;        // period in pixels of the bin under the peak marker
    int32_t lastSpectrumPeriodPx = 0;  // spectrumPeriodPx of the previous frame
};
/// A test resets them with g_spectrumPeriods = {}.
extern SpectrumPeriods g_spectrumPeriods;

}  // namespace norvi
