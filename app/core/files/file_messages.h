#pragma once
// The message boxes of the files and exports.

#include <string>

namespace norvi {

/// The caption of the program's message boxes.
inline constexpr char kProgramCaption[] = "NorviOscillograph";

/// "Error:%s!" with the file's path, in a box captioned with the program's name.
void ShowFileError(const std::string& path);

}  // namespace norvi
