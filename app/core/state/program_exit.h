#pragma once
// The program's way out: the Exit command asks the window side to end the program through
// its normal shutdown (the main window closes, the view's destruction writes the settings
// files). A test installs a recorder instead.

namespace norvi {

class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    /// Ends the program as closing its main window does.
    virtual void exitProgram() = 0;
};

/// Installs the way out; nullptr: Exit does nothing (no window to close).
void setProgramExit(ProgramExit* exit);
/// Ends the program through the installed way out, if any.
void ExitProgram();

}  // namespace norvi
