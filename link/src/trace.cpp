/*
 * Puts short text into the record's line for its type. TraceFormat builds the text and passes it
 * to Trace, which drops it while there is no record and otherwise hands it to TraceInto; HexDump
 * only returns a string.
 */
#include "trace.h"

#include <cstdarg>
#include <cstdio>

#include "common/relaxed.h"
#include "link_state.h"

namespace zelk {

void TraceInto(T_ssDrives_& record, const char* text, int type) {
    if (text == nullptr || text[0] == '\0') return;
    char* line = record.TraceText[type & 7];
    size_t n = 0;
    while (n < kTraceCut && text[n] != '\0') {
        storeRelaxed(line[n], text[n]);
        ++n;
    }
    // Up to kTraceCut characters come before the NUL, so a line must hold at least 201 bytes.
    storeRelaxed(line[n], '\0');
}

void Trace(const char* text, int type) {
    if (g_link.record != nullptr) TraceInto(*g_link.record, text, type);
}

void TraceFormat(int type, const char* format, ...) {
    char text[kTraceLineSize * 2];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts text that is too long for the buffer and still ends it with a NUL.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Trace(text, type);
}

std::string HexDump(const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
        out += ' ';
    }
    return out;
}

}  // namespace zelk
