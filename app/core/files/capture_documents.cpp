#include "core/files/capture_documents.h"

#include <cerrno>
#include <cstring>

#include "common/relaxed.h"
#include "core/device/model_setup.h"
#include "core/files/file_dialog.h"
#include "core/files/file_messages.h"
#include "core/files/recent_files.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/link_calls.h"
#include "core/state/local_time.h"
#include "core/state/model_settings.h"
#include "core/files/frames_file.h"
#include "core/state/program_globals.h"
#include "platform/clock.h"

namespace norvi {

CaptureDocumentsState g_documents;

namespace {

constexpr uint32_t kReadSucceeded = 0x40000000u;   // FileState bit 30
constexpr uint32_t kWriteSucceeded = 0x80000000u;  // FileState bit 31
constexpr uint32_t kHourMs = 3'600'000;
constexpr uint32_t kTwelveHoursMs = 43'200'000;
constexpr char kStampFormat[] = "%Y%m%d%H%M";
constexpr size_t kStampLength = 12;
constexpr int kAutoSaveEntry = 46;

void clearFileStateBit(uint32_t bit) { g_drives.FileState = int32_t(uint32_t(g_drives.FileState) & ~bit); }
bool fileStateBit(uint32_t bit) { return (uint32_t(g_drives.FileState) & bit) != 0; }

// Why a capture was not written: the system's error when there is one; the library
// writes nothing before a device has been identified.
std::string failureReason(int error) {
    if (error != 0) return utf8ToText(std::strerror(error));
    return deviceReady ? "the capture was not written" : "no device has been identified";
}

// The hint pane takes a new hint by its pointer: two texts used in turn give every
// failure a pointer other than the one shown.
void showAutoSaveFailure(const std::string& path, int error) {
    g_documents.lastFailureHint ^= 1;
    std::string& hint = g_documents.failureHint[g_documents.lastFailureHint];
    hint = "Auto save failed: " + utf8ToText(path) + ": " + failureReason(error);
    g_display.hintText = hint.c_str();
}

}  // namespace

int LoadCapture(const std::string& path) {
    clearFileStateBit(kReadSucceeded);
    if (linkCalls().ReadDataFromFileC(path.c_str(), &g_drives) == 0) return 0;
    char name[sizeof g_drives.DeviceName];
    copyRelaxed(name, g_drives.DeviceName, sizeof name);
    name[sizeof name - 1] = '\0';
    ApplyModel(name);  // the file's model sets tables and limits; modelName stays
    if (!fileStateBit(kReadSucceeded)) return 0;
    ReadFramesFile(path);  // the recorded frames kept beside it, when they belong to it
    return 1;
}

int SaveCapture(const std::string& path) {
    clearFileStateBit(kWriteSucceeded);
    linkCalls().WriteDataToFileC(path.c_str());
    if (!fileStateBit(kWriteSucceeded)) return 0;
    WriteFramesFile(path);  // the recorded frames go beside the capture
    return 1;
}

int OpenCapture(const std::string& path) {
    if (LoadCapture(path) == 0) {
        ShowFileError(path);
        return 0;
    }
    AddRecentFile(path);
    return 1;
}

void FileOpen() {
    if (loadRelaxed(g_drives.StartupStage) == 0) linkCalls().DeInit();  // opening a file ends the search
    const std::string path = AskFileName(kDefaultFileName, kCaptureExtension, 1);
    if (!path.empty()) OpenCapture(path);
}

void FileSaveAs() {
    const std::string path = AskFileName(kDefaultFileName, kCaptureExtension, 0);
    if (path.empty()) return;
    if (SaveCapture(path) == 0) {
        ShowFileError(path);
        return;
    }
    g_documents.currentFileName = path;
    g_documents.currentFileValid = true;
    AddRecentFile(path);
}

void FileSave() {
    if (!g_documents.currentFileValid) {
        FileSaveAs();
        return;
    }
    if (SaveCapture(g_documents.currentFileName) == 0) {
        ShowFileError(g_documents.currentFileName);
        g_documents.currentFileValid = false;  // the next Save asks for a name
        return;
    }
    AddRecentFile(g_documents.currentFileName);
}

void OpenRecentFile(size_t index) {
    const std::vector<std::string>& files = RecentFiles();
    if (index >= files.size()) return;
    const std::string path = files[index];
    if (OpenCapture(path) == 0) RemoveRecentFile(path);
}

void ToggleAutoSave() {
    g_settings.autoSave ^= 1;
    g_display.hintText = TextEntry(kAutoSaveEntry);
}

void AutoSaveStep() {
    const uint32_t now = platform::tickCount();
    if (!g_documents.autoSaveStarted) {
        g_documents.autoSaveStarted = true;
        g_documents.hourlyMark = g_documents.twelveHourMark = now;
    }
    if (now - g_documents.hourlyMark < kHourMs) return;
    g_documents.hourlyMark = now;
    std::string path = ProgramFilePath(modelName);
    if (now - g_documents.twelveHourMark >= kTwelveHoursMs) {
        g_documents.twelveHourMark = now;
        const std::string stamp = LocalTimeText(kStampFormat);
        if (stamp.size() == kStampLength) path += stamp;
    }
    path += std::string(".") + kCaptureExtension;
    errno = 0;
    if (SaveCapture(path) == 0) showAutoSaveFailure(path, errno);
}

void RequestCaptureOpen(const std::string& path) { g_documents.requestedCapture = path; }

void OpenRequestedCapture() {
    if (g_documents.requestedCapture.empty() || loadRelaxed(g_drives.StartupStage) < 2) return;
    const std::string path = std::move(g_documents.requestedCapture);
    g_documents.requestedCapture.clear();
    OpenCapture(path);
}

}  // namespace norvi
