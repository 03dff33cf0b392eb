#include "core/files/capture_documents.h"

#include <cstdint>

#include "core/files/frames_file.h"
#include "core/state/program_globals.h"

namespace norvi {

int SaveCapture(const std::string& path) {
    constexpr uint32_t kWriteSucceeded = 0x80000000u;  // FileState bit 31
    g_drives.FileState = int32_t(uint32_t(g_drives.FileState) & ~kWriteSucceeded);
    g_link.WriteDataToFileC(path.c_str());
    const bool written = (uint32_t(g_drives.FileState) & kWriteSucceeded) != 0;
    if (written) WriteFramesFile(path);  // the recorded frames go beside the capture
    return written;
}

// The auto-save files arrive with the capture documents' commands.
void AutoSaveStep() {}

}  // namespace norvi
