#pragma once
// The program's message boxes ("DLL error!", "Error:%s!", the drawing-surface error). A
// test installs a recorder instead, so that no box waits for a click.

#include <functional>
#include <string>

namespace norvi {

/// Shows a modal message box with caption and text (byte strings) over the active window.
void MessageBox(const std::string& caption, const std::string& text);

/// Replaces the box by recorder; an empty one restores the real box.
void setMessageBoxRecorder(std::function<void(const std::string& caption, const std::string& text)> recorder);

}  // namespace norvi
