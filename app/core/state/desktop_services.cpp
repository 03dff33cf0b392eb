/*
 * Keeps one shared pointer to the installed services, which it does not own.
 */
#include "core/state/desktop_services.h"

namespace norvi {
namespace {

DesktopServices* installed = nullptr;

}  // namespace

void setDesktopServices(DesktopServices* services) { installed = services; }

DesktopServices* desktopServices() { return installed; }

}  // namespace norvi
