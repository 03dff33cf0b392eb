/*
 * Defines the shared spectrum periods, all 0 until something writes them.
 */
#include "core/state/spectrum_periods.h"

namespace norvi {

SpectrumPeriods g_spectrumPeriods;

}  // namespace norvi
