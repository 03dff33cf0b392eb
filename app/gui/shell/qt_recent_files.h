#pragma once
// The recent-file list in the program's settings (QSettings under the registry key
// "Norvi Oscillograph Applications"), group "Recent File List", keys File1 to File4.

#include "core/files/recent_files.h"

namespace norvi {

/// The store main() installs.
RecentFileStore& qtRecentFileStore();

}  // namespace norvi
