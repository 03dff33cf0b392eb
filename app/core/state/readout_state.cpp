/*
 * Defines the read-out and marker-drag states, both initially all zero.
 */
#include "core/state/readout_state.h"

namespace norvi {

ReadoutState g_readout;
MarkerDrag g_markerDrag;

}  // namespace norvi
