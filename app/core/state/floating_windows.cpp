/*
 * Defines the shared window states, which start with their members' defaults.
 */
#include "core/state/floating_windows.h"

namespace norvi {

ExtensionWindowState g_extension;
HistoryBarState g_historyBar;

}  // namespace norvi
