#pragma once
// What the program asks of the desktop outside itself: opening a web page in the user's
// browser and starting a separate program. The Qt side installs the real services; a test
// installs a recorder, so that no test opens a browser or starts a program.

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
};

/// Installs the services; nullptr: none (nothing is opened, started or asked).
void setDesktopServices(DesktopServices* services);
/// The installed services, or nullptr.
DesktopServices* desktopServices();

}  // namespace norvi
