/*
 * Adapts the document and export operations to the handler signature of the command table,
 * ignoring the id except for the recent files.
 */
#include "core/commands/file_commands.h"

#include "core/commands/command_table.h"
#include "core/files/capture_documents.h"
#include "core/files/recent_files.h"
#include "core/files/screen_picture.h"
#include "core/files/text_export.h"
#include "core/state/model_settings.h"

namespace norvi {

void OnFileOpen(uint32_t) { FileOpen(); }
void OnFileSave(uint32_t) { FileSave(); }
void OnFileSaveAs(uint32_t) { FileSaveAs(); }
// The table passes the whole id, so the subtraction leaves a zero-based list index.
void OnRecentFile(uint32_t id) { OpenRecentFile(id - kFirstRecentFileItem); }
void OnAutoSave(uint32_t) { ToggleAutoSave(); }
void OnSaveScreenData(uint32_t) { SaveScreenData(); }
void OnScreenPicture(uint32_t) { SaveScreenPicture(); }

int AutoSaveState(uint32_t) { return kCommandEnabled | ((g_settings.autoSave & 1) ? kCommandTicked : 0); }

}  // namespace norvi
