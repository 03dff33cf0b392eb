#pragma once
// The windows that float beside the main frame, as the Qt side keeps them: the extension
// window and the product information box that commands open (the shell windows door of
// the core), and the history bar that the view's tick shows while stored data is viewed.

namespace norvi {

class CExtensionWindow;
class CHistoryBar;

/// Installs the Qt windows as the core's shell windows (at the view's creation).
void InstallFloatingWindows();
/// Destroys the floating windows and uninstalls them (at the view's destruction).
void ReleaseFloatingWindows();
/// Step 4 of the view tick: the history bar exists, shown, while the record is paused,
/// and not while it is live.
void UpdateHistoryBar();

/// The extension window while it exists, else nullptr.
CExtensionWindow* extensionWindow();
/// The history bar while it exists, else nullptr.
CHistoryBar* historyBar();

}  // namespace norvi
