#include "core/settings/settings_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "common/relaxed.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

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

// Reads up to size bytes of the file into to; the count read, or -1 when it cannot be opened.
ssize_t readUpTo(const std::string& path, void* to, size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    auto* bytes = static_cast<uint8_t*>(to);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    return ssize_t(done);
}

bool writeAll(int fd, const void* from, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(from);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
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

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return 0;
    // Keep the permissions of the file being replaced; a new file gets rw-r--r--.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool ok = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return 0;
    }
    syncDirectory(directoryOf(path));
    return 1;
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
