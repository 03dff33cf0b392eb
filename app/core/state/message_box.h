#pragma once
// The program's message boxes ("DLL error!", "Error:%s!", the drawing-surface error).
// The Qt side installs the box that waits for a click; a test installs a recorder, so
// that no box waits in a test.

#include <string>

namespace norvi {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    /// Shows a modal box with caption and text (byte strings).
    virtual void show(const std::string& caption, const std::string& text) = 0;
};

/// Installs the boxes; nullptr: a box is written to stderr instead.
void setMessageBoxes(MessageBoxes* boxes);
/// Shows a message box through the installed boxes.
void MessageBox(const std::string& caption, const std::string& text);

}  // namespace norvi
