/*
 * Holds a non-owning pointer that callers must check for nullptr before use.
 */
#include "core/state/shell_windows.h"

namespace norvi {
namespace {

ShellWindows* installed = nullptr;

}  // namespace

void setShellWindows(ShellWindows* windows) { installed = windows; }

ShellWindows* shellWindows() { return installed; }

}  // namespace norvi
