#pragma once
// The main frame: title, size and position, the menu bar and toolbar of the command
// table, the regulator panel in its own band, the status bar with the period and hint
// panes, the 100 ms read-out timer (id 3) and the window state. Its handle (a message
// target) is the window the link libraries post to and set their timers on: every
// message goes to the link library first, and the frame answers its connect query.

#include <QMainWindow>

#include <memory>
#include <string>

#include "core/control/title_lock.h"
#include "core/display/window_handle.h"
#include "core/state/program_exit.h"

class QLabel;
class QToolBar;

namespace norvi {

class CRegulatorPanel;
class CommandMenus;

/// The frame's start-up state across frames of a run; a test resets it with g_frameStart = {}.
struct FrameStartState {
    bool versionChecked = false;  // the link library's version is checked by the first frame only
    std::string titleLockDir;     // empty: defaultTitleLockDir()
};
extern FrameStartState g_frameStart;

/// The title every copy starts from.
inline constexpr char kTitleBase[] = "Norvi Oscillograph software ";
/// Object names of the status panes (their ids).
inline constexpr char kPeriodPane[] = "59143";
inline constexpr char kHintPane[] = "59145";

class CMainFrame final : public QMainWindow, public ProgramExit {
    Q_OBJECT
public:
    CMainFrame();
    /// Destroys the view first (its shutdown needs the frame), then releases the title.
    ~CMainFrame() override;

    /// Style, the link library's version check, the unique title, size and position.
    /// false: the frame must not be created.
    bool PreCreateWindow();
    /// Menus, toolbar, regulator panel, status bar and the read-out timer. false on failure.
    bool OnCreate();

    /// The frame's window procedure.
    platform::LResult WindowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    /// Timer 3: the last start-up stage and the read-outs.
    void OnTimer(uint32_t id);
    /// The Exit command: closes the frame, as its close box does; the program then ends
    /// through its normal shutdown.
    void exitProgram() override;

    /// The frame's window handle.
    WindowHandle* handle() const;
    CRegulatorPanel* regulatorPanel() const { return panel_; }
    /// Status pane 59143 or 59145 by object name.
    QLabel* statusPane(const char* id) const;
    CommandMenus* commandMenus() const { return menus_; }
    QToolBar* toolBar() const { return toolBar_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The read-outs and the toolbar's states: on the timer, and at once after a command.
    void refreshReadouts();

    class Handle;
    std::unique_ptr<Handle> handle_;
    TitleLock titleLock_;
    CRegulatorPanel* panel_ = nullptr;
    CommandMenus* menus_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* periodPane_ = nullptr;
    QLabel* hintPane_ = nullptr;
    std::string periodText_;
};

/// The main frame whose title is title among the program's top-level windows, or nullptr.
CMainFrame* findFrameByTitle(const std::string& title);

}  // namespace norvi
