#pragma once
// The screen-picture command (toolbar button 32846): the main window's picture, taken
// before the file dialog opens so that the dialog is never part of it, saved as a bitmap
// (BMP, the display's 24 or 32 bits per pixel) or a PNG file and put on the clipboard.
// The window's pixels, the clipboard and the PNG coder are the Qt side's, installed as
// ScreenPictures.

#include <string>
#include <vector>

#include "core/files/picture_pixels.h"
#include "core/state/display_state.h"

namespace norvi {

class ScreenPictures {
public:
    virtual ~ScreenPictures() = default;
    /// The main window's picture; empty when its pixels cannot be read.
    virtual Picture grabMainWindow() = 0;
    /// Bits per pixel of the display the window is on.
    virtual int displayDepth() = 0;
    /// Puts the picture on the clipboard (a clipboard that cannot be used is skipped).
    virtual void putOnClipboard(const Picture& picture) = 0;
    /// The picture as a PNG file's bytes; false when it cannot be encoded.
    virtual bool encodePng(const Picture& picture, std::vector<uint8_t>& bytes) = 0;
};

/// Installs the window side; nullptr: there is no window to take a picture of.
void setScreenPictures(ScreenPictures* pictures);

/// The area r of source, clipped to it: left and top at least 0, right and bottom at most
/// source's width and height. An empty rectangle, or one wholly outside, gives an empty
/// picture.
Picture GrabScreenArea(const Rect& r, const Picture& source);
/// The command: picture, dialog (default name the local time "%Y%m%d_%H%M%S", filters bmp
/// and png), clipboard, file. Cancelling leaves the clipboard alone; a picture without
/// pixels shows "Save error 001" and writes nothing; a file that cannot be written shows
/// "Error:%s!".
void SaveScreenPicture();

}  // namespace norvi
