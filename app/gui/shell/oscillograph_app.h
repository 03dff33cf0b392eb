#pragma once
// The application: its initialisation creates the main frame and the view (which starts
// the program) and shows the window; its end destroys them (which shuts the program down).

#include <QStringList>

namespace norvi {

class CMainFrame;

/// The organisation key of the program's QSettings and the recent-file list's length.
inline constexpr char kRegistryKey[] = "Norvi Oscillograph Applications";
inline constexpr int kRecentFiles = 4;

class CNorviOscillographApp {
public:
    CNorviOscillographApp() = default;
    CNorviOscillographApp(const CNorviOscillographApp&) = delete;
    CNorviOscillographApp& operator=(const CNorviOscillographApp&) = delete;
    /// Ends the instance if it still runs.
    ~CNorviOscillographApp();

    /// Creates and shows the main window; false: the program ends.
    bool InitInstance();
    /// Destroys the main window (the view's shutdown sequence runs).
    void ExitInstance();

    /// The main frame while it exists.
    CMainFrame* mainFrame() const { return frame_; }
    /// The recent files as the settings hold them (at most four).
    const QStringList& recentFiles() const { return recentFiles_; }

private:
    CMainFrame* frame_ = nullptr;
    QStringList recentFiles_;
};

}  // namespace norvi
