#pragma once
// The extension window's life as the rest of the program sees it (its open flag, the
// frame count it starts with) and the keeping of it at the main window's right edge.

namespace norvi {

/// The window was created: open flag set, "Frames" 10, a refresh of the custom fields
/// and of every label on its first timer tick.
void ExtensionWindowCreated();
/// The window was destroyed: open flag cleared, so that the command creates it anew.
void ExtensionWindowDestroyed();
/// Where the window goes when it is initialised: the main window's top-right corner, in
/// screen coordinates. False when the main window's rectangle cannot be taken.
bool ExtensionWindowPlace(int& x, int& y);
/// Docking check: while the window is open, with force 1, or with force 0 after the main
/// window moved, the window is moved to the main window's right edge when docking is on.
void DockingCheck(int force);

}  // namespace norvi
