#include "gui/shell/floating_windows.h"

namespace norvi {

// Both windows arrive with the extension window and the history bar.
void DockExtensionWindow(int) {}

void UpdateHistoryBar() {}

}  // namespace norvi
