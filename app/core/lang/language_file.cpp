#include "core/lang/language_file.h"

namespace norvi {

// The file's layout arrives with the custom language's editing.
int WriteLanguageFile() { return 0; }

}  // namespace norvi
