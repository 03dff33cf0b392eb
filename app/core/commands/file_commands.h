#pragma once
// The command handlers and update rules of the File menu's documents and exports and of
// the screen-picture button, as the command table calls them.

#include <cstdint>

namespace norvi {

void OnFileOpen(uint32_t id);      // 57601, Ctrl+O
void OnFileSave(uint32_t id);      // 57603, Ctrl+S
void OnFileSaveAs(uint32_t id);    // 57604, Ctrl+A
void OnRecentFile(uint32_t id);    // 57616..57619
void OnAutoSave(uint32_t id);      // 32772
void OnSaveScreenData(uint32_t id);  // 32771, Ctrl+P
void OnScreenPicture(uint32_t id);   // 32846

/// The auto-save switch: enabled, ticked while bit 0 of autoSave is set.
int AutoSaveState(uint32_t id);

}  // namespace norvi
