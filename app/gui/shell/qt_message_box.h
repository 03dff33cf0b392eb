#pragma once
// The message boxes of the running program: a modal QMessageBox over the active window.

#include "core/state/message_box.h"

namespace norvi {

/// The boxes main() installs.
MessageBoxes& qtMessageBoxes();

}  // namespace norvi
