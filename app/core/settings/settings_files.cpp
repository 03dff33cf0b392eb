#include "core/settings/settings_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "common/relaxed.h"
#include "core/settings/replacement_file.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "platform/regular_file.h"

namespace norvi {

namespace {

// All zero except language = 1, as at a first start without a file.
constexpr ModelSettings settingsAtStart() {
    ModelSettings s{};
    s.language = 1;
    return s;
}

}  // namespace

constinit ModelSettings g_settings = settingsAtStart();
std::string programDir;
SettingsFilesState g_settingsFiles;

namespace {

constexpr char kSettingsExtension[] = ".cfg";
constexpr char kPortIndexName[] = "PortIndex.cfg";
constexpr size_t kCustomTextLimit = 10;  // characters of a custom title or unit
constexpr int32_t kHighestLineWidth = 4;

// Reads up to size bytes of the file into to; the count read, or -1 when it cannot be
// read. Anything but a regular file (a FIFO or device put in its place) is refused at
// once instead of blocking the program.
ssize_t readUpTo(const std::string& path, void* to, size_t size) {
    const platform::FileBytes file = platform::readRegularFile(path, size, platform::Oversize::KeepStart);
    if (!file.ok()) return -1;
    std::memcpy(to, file.bytes.data(), file.bytes.size());
    return ssize_t(file.bytes.size());
}

// The block's values that others use as indices are kept where those users can index
// with them; everything else is kept as read.
void keepSettingsInRange(ModelSettings& s) {
    if (s.language < 0 || s.language > 2) s.language = 0;
    if (s.background != 0 && s.background != 1) s.background = 0;
    for (int32_t& saved : s.savedHeightExtent)
        if (saved < 0 || saved >= kVoltsTableRoom) saved = 0;
    for (int c = 0; c < kChannelSlots; ++c) {
        std::memset(s.customTitle[c] + kCustomTextLimit, 0, sizeof s.customTitle[c] - kCustomTextLimit);
        std::memset(s.customUnits[c] + kCustomTextLimit, 0, sizeof s.customUnits[c] - kCustomTextLimit);
    }
    if (s.selectedCustomChannel < 0 || s.selectedCustomChannel >= kMaxChannels) s.selectedCustomChannel = 0;
    if (s.lineWidth < 0 || s.lineWidth > kHighestLineWidth) s.lineWidth = 0;
}

// A settings name must stay inside programDir.
bool isPlainName(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }

std::string settingsPath(const std::string& name) { return ProgramFilePath(name + kSettingsExtension); }

}  // namespace

void setProgramDir(const std::string& dir) {
    programDir = dir;
    g_settingsFiles.programDirFixed = true;
}

std::string ProgramFilePath(const std::string& fileName) { return programDir + "/" + fileName; }

int ReplaceFileWith(const std::string& path, const void* bytes, size_t size) {
    ReplacementFile file(path);
    return file.write(bytes, size) && file.commit() ? 1 : 0;
}

int ReplaceFileWithPieces(const std::string& path, const std::function<bool(std::string& piece)>& next) {
    ReplacementFile file(path);
    std::string piece;
    while (next(piece))
        if (!file.write(piece.data(), piece.size())) return 0;
    return file.commit() ? 1 : 0;
}

int LoadSettings() {
    if (!g_settingsFiles.firstLoadDone) {
        g_settingsFiles.firstLoadDone = true;
        if (!g_settingsFiles.programDirFixed) {
            std::error_code error;
            const std::filesystem::path current = std::filesystem::current_path(error);
            // Without a readable current directory the files are looked up relative to it.
            setProgramDir(error ? std::string(".") : current.string());
        }
        LoadPortIndex();
    }
    g_settings.language = 1;
    g_settingsFiles.lastLoadComplete = false;
    if (!isPlainName(modelName)) return 0;
    const ssize_t read = readUpTo(settingsPath(modelName), &g_settings, sizeof g_settings);
    if (read > 0) keepSettingsInRange(g_settings);
    g_settingsFiles.lastLoadComplete = read == ssize_t(sizeof g_settings);
    return g_settingsFiles.lastLoadComplete ? 1 : 0;
}

int SaveModelSettings(const std::string& name) {
    if (!isPlainName(name)) return 0;
    for (int c = 0; c < kMaxChannels; ++c)
        g_settings.savedHeightExtent[c] = g_display.voltsIndexed ? g_drives.HeightExtent[c] : 0;
    return ReplaceFileWith(settingsPath(name), &g_settings, sizeof g_settings);
}

int LoadPortIndex() {
    uint8_t image[kPortIndexSize];
    if (readUpTo(ProgramFilePath(kPortIndexName), image, sizeof image) == ssize_t(sizeof image))
        copyRelaxed(g_drives.PortMark, image, kPortIndexSize - 1);
    return 1;
}

int SavePortIndex() {
    uint8_t image[kPortIndexSize];
    copyRelaxed(image, g_drives.PortMark, kPortIndexSize - 1);
    image[kPortIndexSize - 1] = 0;
    return ReplaceFileWith(ProgramFilePath(kPortIndexName), image, sizeof image);
}

}  // namespace norvi
