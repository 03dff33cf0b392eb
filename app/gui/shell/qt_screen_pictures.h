#pragma once
// The screen picture's window side in the running program: the main frame's own picture
// (QWidget::grab, so it works on X11, Wayland and off-screen alike), the display's depth,
// the clipboard and the PNG coder.

#include <QImage>

#include "core/files/screen_picture.h"

namespace norvi {

/// A QImage's pixels as a Picture (0x00RRGGBB).
Picture pictureOf(const QImage& image);
/// A Picture as an RGB32 QImage.
QImage imageOf(const Picture& picture);
/// The window side main() installs.
ScreenPictures& qtScreenPictures();

}  // namespace norvi
