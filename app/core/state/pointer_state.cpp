#include "core/state/pointer_state.h"

namespace norvi {

PointerState g_pointer;

}  // namespace norvi
