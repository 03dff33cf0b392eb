#pragma once
// The program's texts are byte strings: ASCII, and GBK (code page 936) for Chinese.
// Qt and the source files speak UTF-8; these two conversions cross between them.

#include <string>
#include <string_view>

namespace norvi {

/// GBK bytes (NUL-terminated) to UTF-8; ASCII stays as it is, a byte that is not GBK
/// becomes U+FFFD. nullptr gives "".
std::string textToUtf8(const char* bytes);
/// UTF-8 to GBK bytes; ASCII stays as it is, a character GBK lacks (or a byte that is
/// not UTF-8) becomes '?'.
std::string utf8ToText(std::string_view utf8);

}  // namespace norvi
