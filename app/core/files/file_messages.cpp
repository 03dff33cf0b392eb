#include "core/files/file_messages.h"

#include "core/lang/text_encoding.h"
#include "core/state/message_box.h"

namespace norvi {

// Paths are the file system's UTF-8; a box shows the program's byte texts.
void ShowFileError(const std::string& path) { MessageBox(kProgramCaption, "Error:" + utf8ToText(path) + "!"); }

}  // namespace norvi
