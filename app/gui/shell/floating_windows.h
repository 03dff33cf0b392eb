#pragma once
// The windows that float beside the main frame: the extension window docked at its right
// edge and the history bar shown while stored data is viewed. The view's tick keeps them.

namespace norvi {

/// Keeps the extension window at the main window's right edge (force 1: dock now).
void DockExtensionWindow(int force);
/// Shows the history bar while stored data is viewed and removes it while live.
void UpdateHistoryBar();

}  // namespace norvi
