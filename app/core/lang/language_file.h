#pragma once
// The user language file Language.txt in the program directory.

namespace norvi {

/// Writes Language.txt from the text tables at shutdown; 1 written, 0 failed.
int WriteLanguageFile();

}  // namespace norvi
