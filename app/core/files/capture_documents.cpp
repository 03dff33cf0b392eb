#include "core/files/capture_documents.h"

#include <cstdint>

#include "core/state/program_globals.h"

namespace norvi {

int SaveCapture(const std::string& path) {
    constexpr uint32_t kWriteSucceeded = 0x80000000u;  // FileState bit 31
    g_drives.FileState = int32_t(uint32_t(g_drives.FileState) & ~kWriteSucceeded);
    g_link.WriteDataToFileC(path.c_str());
    return (uint32_t(g_drives.FileState) & kWriteSucceeded) != 0;
}

// The auto-save files arrive with the capture documents' commands.
void AutoSaveStep() {}

}  // namespace norvi
