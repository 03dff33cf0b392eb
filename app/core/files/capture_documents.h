#pragma once
// Capture documents: the acquisition saved to and opened from capture files (the link
// library writes and reads the files), the Open, Save and Save As commands, the hourly
// auto-save the main tick runs and its switch, and the capture named on the command line.
//
// Every capture the program writes goes through SaveCapture (Save, Save As, the
// auto-save, the exit save) and every capture the operator opens through LoadCapture
// (Open, the command line, the recent-file items), so that what belongs to a capture file
// is done in one place.

#include <cstdint>
#include <string>

namespace norvi {

/// The capture files' extension.
inline constexpr char kCaptureExtension[] = "osc";

/// Reads the capture at path into the record and applies the model it names (tables and
/// limits; modelName stays). Non-zero when the file was read completely.
int LoadCapture(const std::string& path);
/// Saves the record as a capture file; non-zero on success.
int SaveCapture(const std::string& path);
/// Opens a capture for the operator: LoadCapture, then the recent-file list on success,
/// "Error:%s!" on failure. Non-zero on success.
int OpenCapture(const std::string& path);

/// Open (57601): stops the network search while the start-up still searches, asks for a
/// capture and opens it. The current file name is not changed.
void FileOpen();
/// Save (57603): saves to the current file name; without one (or after a failed Save) asks
/// for one as Save As does.
void FileSave();
/// Save As (57604): asks for a name; a successful save makes it the current file name.
void FileSaveAs();
/// Recent-file item index (0..3): opens that capture; one that fails leaves the list.
void OpenRecentFile(size_t index);

/// The auto-save switch (32772): flips bit 0 of autoSave, hint 46.
void ToggleAutoSave();
/// Hourly auto-save, called by the main tick while autoSave is non-zero: every hour the
/// model capture file programDir/modelName.osc, every twelfth hour instead a file named
/// with the local time. A failure shows in the hint pane with the path and the reason.
void AutoSaveStep();

/// Asks for the capture named on the command line to be opened once the start-up is over.
void RequestCaptureOpen(const std::string& path);
/// Opens the requested capture when the start-up has ended (stage 2 or later), once; the
/// view's tick calls it.
void OpenRequestedCapture();

/// The documents' state for the run; a test resets it with g_documents = {}.
struct CaptureDocumentsState {
    std::string currentFileName;   // the file of the last successful Save As
    bool currentFileValid = false; // Save may write to currentFileName without asking
    bool autoSaveStarted = false;  // the marks below are taken
    uint32_t hourlyMark = 0;       // tick count of the last hourly save (or the first step)
    uint32_t twelveHourMark = 0;   // tick count of the last time-stamped save (or the first step)
    std::string failureHint[2];    // the auto-save failure hints, used in turn (see AutoSaveStep)
    int lastFailureHint = 0;
    std::string requestedCapture;  // the command line's capture, until it is opened
};
extern CaptureDocumentsState g_documents;

}  // namespace norvi
