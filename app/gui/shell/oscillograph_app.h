#pragma once
// The application: its initialisation creates the main frame and the view (which starts
// the program) and shows the window; its end destroys them (which shuts the program down).

namespace norvi {

class CMainFrame;

/// The organisation key of the program's QSettings.
inline constexpr char kRegistryKey[] = "Norvi Oscillograph Applications";

class CNorviOscillographApp {
public:
    CNorviOscillographApp() = default;
    CNorviOscillographApp(const CNorviOscillographApp&) = delete;
    CNorviOscillographApp& operator=(const CNorviOscillographApp&) = delete;
    /// Ends the instance if it still runs.
    ~CNorviOscillographApp();

    /// Takes the recent-file list from its store, creates and shows the main window;
    /// false: the program ends.
    bool InitInstance();
    /// Destroys the main window (the view's shutdown sequence runs).
    void ExitInstance();

    /// The main frame while it exists.
    CMainFrame* mainFrame() const { return frame_; }

private:
    CMainFrame* frame_ = nullptr;
};

}  // namespace norvi
