#pragma once
// The windows a command opens or moves on the Qt side: the extension window and the
// product information box. The Qt side installs its windows; a test installs a recorder.
// Without one installed, commands that need a window do nothing.

namespace norvi {

class ShellWindows {
public:
    virtual ~ShellWindows() = default;
    /// Creates the extension window, shows and paints it (it sets extensionOpen).
    virtual void openExtensionWindow() = 0;
    /// Moves the extension window's top-left corner to (x, y) in screen coordinates,
    /// keeping its size.
    virtual void moveExtensionWindow(int x, int y) = 0;
    /// Shows the product information box; returns when it is closed.
    virtual void showProductInformation() = 0;
};

/// Installs the windows; nullptr: none.
void setShellWindows(ShellWindows* windows);
/// The installed windows, or nullptr.
ShellWindows* shellWindows();

}  // namespace norvi
