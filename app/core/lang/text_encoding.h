#pragma once
// The program's texts are byte strings: ASCII, and GBK (code page 936) for Chinese.
// Qt and the source files speak UTF-8; these two conversions cross between them. They
// speak GB18030, the superset of GBK that has a code for every character, so that a text
// typed in UTF-8 (a custom language, a path) comes back unchanged; every GBK text is the
// same in GB18030.

#include <string>
#include <string_view>

namespace norvi {

/// GBK bytes (NUL-terminated) to UTF-8; ASCII stays as it is, a byte that is not GBK
/// becomes U+FFFD. nullptr gives "".
std::string textToUtf8(const char* bytes);
/// UTF-8 to GBK bytes (GB18030's four-byte codes for the characters GBK lacks); ASCII
/// stays as it is, a byte that is not UTF-8 becomes '?'.
std::string utf8ToText(std::string_view utf8);
/// Whether text is well-formed UTF-8 (no overlong forms, surrogates or codes past
/// U+10FFFF).
bool isUtf8(std::string_view text);

}  // namespace norvi
