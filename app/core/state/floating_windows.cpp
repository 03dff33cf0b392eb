#include "core/state/floating_windows.h"

namespace norvi {

ExtensionWindowState g_extension;
HistoryBarState g_historyBar;
WheelState g_wheel;

}  // namespace norvi
