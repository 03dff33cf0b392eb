#pragma once
// The file dialog of the capture documents and the exports. The dialog itself is the Qt
// side's, installed with setFileDialogs (a test installs a double, so that no dialog waits
// in a test). Whatever is typed, the name returned ends in the extension of the chosen
// filter, in the case in which the caller passed it.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace norvi {

/// The name the capture and text dialogs offer.
inline constexpr char kDefaultFileName[] = "Norvi";

/// What a dialog is asked to show.
struct FileDialogRequest {
    std::string defaultName;              // the file name offered
    std::vector<std::string> filters;     // filter texts, e.g. "osc Files(*.osc)"
    std::vector<std::string> extensions;  // the extension of each filter, e.g. "osc"
    bool open = false;                    // the Open dialog (an existing file), else Save As
    size_t filter = 0;                    // the filter selected when the dialog opens
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    /// Shows the dialog; false when it was cancelled. Else path is the chosen full path
    /// and filter the index of the filter chosen.
    virtual bool askFileName(const FileDialogRequest& request, std::string& path, size_t& filter) = 0;
};

/// Installs the dialogs; nullptr: there is none, every question counts as cancelled.
void setFileDialogs(FileDialogs* dialogs);

/// A filter's text: "osc" gives "osc Files(*.osc)", the name with its pattern.
std::string FilterText(const std::string& extension);
/// The extension rule: a path that ends in "." + extension compared without regard to
/// case loses that ending; then "." + extension is appended (x.OSC and x give x.osc,
/// x.txt gives x.txt.osc).
std::string WithExtension(const std::string& path, const std::string& extension);

/// A dialog's answer: the path (empty when cancelled) and the index of its extension.
struct FileChoice {
    std::string path;
    size_t extension = 0;
};
/// The Open (open = 1) or Save As (open = 0) dialog with one filter per extension, the
/// default name offered and the filter chosen last time for these extensions selected.
/// The path follows the extension rule, except that an Open keeps an existing file whose
/// extension differs only in case.
FileChoice AskFileName(const std::string& defaultName, const std::vector<std::string>& extensions, int open);
/// The dialog with one extension; the chosen path, or "" when it was cancelled.
std::string AskFileName(const std::string& defaultName, const std::string& extension, int open);

/// The filter chosen last, by the dialog's first extension; a test resets it with
/// g_fileDialog = {}.
struct FileDialogState {
    std::map<std::string, size_t> chosenFilter;
};
extern FileDialogState g_fileDialog;

}  // namespace norvi
