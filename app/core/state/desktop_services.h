#pragma once
// What the program asks of the desktop outside itself: opening a web page in the user's
// browser, starting a separate program and asking for the name of a file to write. The
// Qt side installs the real services; a test installs a recorder, so that no test opens
// a browser, starts a program or waits in a dialog.

#include <string>

namespace norvi {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    /// Opens an http(s) URL, already checked and encoded, in the default browser.
    virtual bool openUrl(const std::string& url) = 0;
    /// Starts the program at an absolute path without arguments and without a shell,
    /// detached from this process. False when it could not be started.
    virtual bool startProgram(const std::string& path) = 0;
    /// The save dialog with a default file name and one file type (extension without
    /// its dot); the chosen path as typed, or "" when it was cancelled.
    virtual std::string askSaveFileName(const std::string& defaultName, const std::string& extension) = 0;
};

/// A chosen path with its extension in the given case: a trailing "." + extension in any
/// case is dropped, then "." + extension appended (x.TXT and x give x.txt).
std::string WithExtension(const std::string& path, const std::string& extension);

/// Installs the services; nullptr: none (nothing is opened, started or asked).
void setDesktopServices(DesktopServices* services);
/// The installed services, or nullptr.
DesktopServices* desktopServices();

}  // namespace norvi
