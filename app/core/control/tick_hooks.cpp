/*
 * Supplies the hook steps as empty bodies, except SaveCapture, which has the link library write
 * the file.
 */
#include "core/control/tick_hooks.h"

#include "core/state/program_globals.h"

namespace norvi {

void AutoSaveStep() {}

void CaptureStep() {}

void DockExtensionWindow(int) {}

void UpdateHistoryBar() {}

int WriteLanguageFile() { return 0; }

int SaveCapture(const std::string& path) {
    constexpr uint32_t kWriteSucceeded = 0x80000000u;  // FileState bit 31
    // Cleared first, so that an earlier save's success bit cannot pass for this one's.
    g_drives.FileState = int32_t(uint32_t(g_drives.FileState) & ~kWriteSucceeded);
    g_link.WriteDataToFileC(path.c_str());
    return (uint32_t(g_drives.FileState) & kWriteSucceeded) != 0;
}

}  // namespace norvi
