#include "core/state/tick_state.h"

namespace norvi {

TickState g_tick;
KeyState g_keys;

}  // namespace norvi
