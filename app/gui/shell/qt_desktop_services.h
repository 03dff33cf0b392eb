#pragma once
// The desktop services of the running program: the user's browser through
// QDesktopServices, separate programs through QProcess::startDetached (no shell), and
// the save dialog through QFileDialog.

#include "core/state/desktop_services.h"

namespace norvi {

/// The services main() installs.
DesktopServices& qtDesktopServices();

}  // namespace norvi
