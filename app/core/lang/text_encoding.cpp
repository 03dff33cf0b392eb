#include "core/lang/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace norvi {

namespace {

constexpr char kUtf8Replacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// Bytes to skip after a GBK byte that does not decode: just that byte, so that an ASCII
// byte after a stray lead byte still comes through.
size_t skipGbk(std::string_view) { return 1; }

// Bytes to skip after UTF-8 input that cannot be converted: the whole character when it
// is well formed, else the one bad byte.
size_t skipUtf8(std::string_view rest) {
    const auto lead = (unsigned char)rest[0];
    const size_t length = lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > rest.size()) return 1;
    for (size_t i = 1; i < length; ++i)
        if (((unsigned char)rest[i] & 0xC0) != 0x80) return 1;
    return length;
}

// One iconv descriptor per thread and direction, opened at first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != iconv_t(-1); }

    std::string run(std::string_view in, std::string_view replacement, size_t (*skip)(std::string_view)) {
        std::string out;
        out.reserve(in.size() * 3 / 2);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* from = const_cast<char*>(in.data());
        size_t fromLeft = in.size();
        char buffer[512];
        while (fromLeft > 0) {
            char* to = buffer;
            size_t toLeft = sizeof buffer;
            const size_t result = iconv(cd_, &from, &fromLeft, &to, &toLeft);
            out.append(buffer, size_t(to - buffer));
            if (result != size_t(-1) || errno == E2BIG) continue;
            // EILSEQ or EINVAL (a sequence cut off at the end): replace and go on.
            out += replacement;
            const size_t n = std::min(skip(std::string_view(from, fromLeft)), fromLeft);
            from += n;
            fromLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

// Without a GB18030 converter in the C library both directions pass the bytes through,
// so the tables then hold UTF-8 and still show correctly.
std::string textToUtf8(const char* bytes) {
    if (bytes == nullptr) return {};
    const std::string_view text(bytes, std::strlen(bytes));
    if (isAscii(text)) return std::string(text);
    thread_local Converter converter("UTF-8", "GB18030");
    return converter.ok() ? converter.run(text, kUtf8Replacement, skipGbk) : std::string(text);
}

std::string utf8ToText(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    thread_local Converter converter("GB18030", "UTF-8");
    return converter.ok() ? converter.run(utf8, "?", skipUtf8) : std::string(utf8);
}

bool isUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = (unsigned char)text[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and codes past U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        const auto second = (unsigned char)text[i + 1];
        if (second < low || second > high) return false;
        for (size_t k = 2; k < length; ++k)
            if (((unsigned char)text[i + k] & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

}  // namespace norvi
