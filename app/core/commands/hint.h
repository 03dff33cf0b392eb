#pragma once
// A command leaves its hint in the status bar: an entry of the text table in the current
// language, which the main frame's next read-out tick shows.

#include "core/lang/text_tables.h"
#include "core/state/display_state.h"

namespace norvi {

/// hintText = text entry `entry` of the current language.
inline void SetHint(int entry) { g_display.hintText = TextEntry(entry); }

}  // namespace norvi
