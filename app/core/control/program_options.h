#pragma once
// The program's command line.

#include <string>
#include <vector>

namespace norvi {

struct ProgramOptions {
    std::string programDir;     // --program-dir: instead of the current directory
    bool userDir = false;       // --user-dir: the user's data folder instead (UserProgramDir)
    std::string portMap;        // --port-map: NORVI_PORT_MAP
    bool portMapGiven = false;  // --port-map was given, perhaps empty: no serial ports at all
    std::string netBroadcast;   // --net-broadcast: NORVI_NET_BROADCAST
    std::string netLocal;       // --net-local: NORVI_NET_LOCAL
    std::string screenshot;     // --screenshot: PNG of the main window, taken as it closes
    double quitAfterSeconds = 0;  // --quit-after: close the window after this long; 0 never
    bool timing = false;        // --timing: report start-up times on stderr
    bool help = false;
    std::string captureFile;    // FILE: a capture to open once the start-up is over
    bool version = false;
    std::string error;          // not empty: the command line is wrong
};

/// Reads the options (arguments Qt has already taken out are not seen).
ProgramOptions parseProgramOptions(const std::vector<std::string>& arguments);
/// The --help text.
std::string programOptionsHelp();
/// The --version text: the program's name and version.
std::string programVersionText();
/// Sets the environment variables the link libraries read, for the options given.
void exportLinkEnvironment(const ProgramOptions& options);

}  // namespace norvi
