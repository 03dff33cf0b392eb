#pragma once
// The program directory of a start from the desktop menu (--user-dir). A menu starts the
// program in the home folder, which must not fill up with settings and hourly captures;
// the user's data folder of the XDG base directory rules takes their place.

#include <string>

namespace norvi {

/// xdgDataHome/NorviOscillograph when xdgDataHome is an absolute path, else
/// home/.local/share/NorviOscillograph (the rules ignore an empty or relative
/// XDG_DATA_HOME). A null or empty home is looked up in the password database.
std::string UserProgramDir(const char* xdgDataHome, const char* home);
/// Creates dir and its missing parents, each with mode 0700 as the XDG rules ask. "" on
/// success (also when dir exists), else why it failed.
std::string MakeDirectories(const std::string& dir);

}  // namespace norvi
