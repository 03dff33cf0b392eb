#pragma once
// The two settings files in programDir: the per-model file modelName.cfg, the raw
// 1032-byte image of ModelSettings, and PortIndex.cfg, 256 bytes of the record's port
// mark table (byte 255 written as 0 and never read back). Both in the machine's
// little-endian byte order, without header or checksum. No message is ever shown for them.

#include <cstddef>
#include <functional>
#include <string>

namespace norvi {

/// Size of PortIndex.cfg; its last byte is reserved.
inline constexpr size_t kPortIndexSize = 256;

/// The program directory: set by setProgramDir (--program-dir), else the current
/// directory at the first LoadSettings. Fixed from then on.
extern std::string programDir;

/// Fixes programDir to dir (the command line's --program-dir), before the first LoadSettings.
void setProgramDir(const std::string& dir);
/// programDir + "/" + fileName.
std::string ProgramFilePath(const std::string& fileName);

/// Loads programDir/modelName.cfg over g_settings after setting language to 1; the first
/// call of the run also fixes programDir and loads PortIndex.cfg. 1 when all 1032 bytes
/// were read; 0 otherwise (a short file's bytes stay in the block).
int LoadSettings();
/// Writes g_settings to programDir/name.cfg, with savedHeightExtent taken from the
/// record's HeightExtent on indexed-volts models (else zeros). 0 on failure or empty name.
int SaveModelSettings(const std::string& name);
/// Copies entries 0..254 of PortIndex.cfg into the record's PortMark when the file holds
/// all 256 bytes; else leaves the table. Always 1.
int LoadPortIndex();
/// Writes PortIndex.cfg from PortMark (byte 255 zero). 1 on success, 0 on failure.
int SavePortIndex();

/// Replaces the file at path with size bytes: a temporary file in the same directory is
/// written, fsynced and renamed over it, so a failure keeps the old file and leaves no
/// partial one. 1 on success, 0 on failure.
int ReplaceFileWith(const std::string& path, const void* bytes, size_t size);
/// As ReplaceFileWith, for contents too large to build at once: next(piece) replaces
/// piece with the next part of the contents and returns false once there is none left.
int ReplaceFileWithPieces(const std::string& path, const std::function<bool(std::string& piece)>& next);

/// The state of this file's start-up step; a test resets it with g_settingsFiles = {}.
struct SettingsFilesState {
    bool programDirFixed = false;  // setProgramDir or the first LoadSettings has set programDir
    bool firstLoadDone = false;    // the first LoadSettings (with its PortIndex.cfg) has run
    bool lastLoadComplete = false; // the last LoadSettings read a whole block
};
extern SettingsFilesState g_settingsFiles;

}  // namespace norvi
