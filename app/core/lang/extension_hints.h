#pragma once
// Hints of the extension window, the recorded frames and the screen ruler that the 122
// numbered texts do not have, in English and Chinese (GBK). The custom language shows
// the English ones. A hint pointer stays valid for the whole run.

namespace norvi {

enum class ExtensionHint {
    FrameOverwritten,    // the selected recorded frame's samples are gone from the ring
    FramesRestored,      // a capture's recorded frames were read back
    FramesFileDamaged,   // the frames file beside a capture cannot be read
    FramesFileMismatch,  // the frames file beside a capture belongs to another capture
    FramesTextSaved,     // "Save frames" wrote its text file
    NoFramesToSave,      // "Save frames" without a completed capture
    RulerMissing,        // no executable screen ruler program in the program directory
    RulerNotStarted,     // the ruler program exists but could not be started
};

/// The hint in the current language.
const char* ExtensionHintText(ExtensionHint hint);

}  // namespace norvi
