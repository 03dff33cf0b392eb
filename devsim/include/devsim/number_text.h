#pragma once
// Whole unsigned numbers from command-line text (decimal, or 0x hexadecimal).

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace devsim {

/// True with *out set when text is a whole number of at most max, with no sign or junk.
inline bool parseUnsigned(const std::string& text, uint64_t max, uint64_t* out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

}  // namespace devsim
