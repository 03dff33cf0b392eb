#pragma once
// The built-in texts of the 122 entries, English and Chinese, as written in the source:
// the Chinese ones in UTF-8, converted to GBK bytes when the tables are filled.

#include "core/lang/text_tables.h"

namespace norvi {

extern const char* const kEnglishTexts[kTextEntries];
extern const char* const kChineseTextsUtf8[kTextEntries];

}  // namespace norvi
