#pragma once
// Trace lines: the library keeps no log file; it writes short lines into the record, one
// per trace type, each new line of a type replacing the previous one, and the program's
// diagnostic overlay shows them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/t_ss_drives.h"

namespace zelk {

inline constexpr size_t kTraceCut = 200;

/// Writes the first 200 characters of text (up to a NUL) into line (type AND 7) of the
/// record; an empty text changes nothing. Bytes are stored one relaxed byte at a time,
/// since the port-search thread traces too.
void TraceInto(T_ssDrives_& record, const char* text, int type);

/// TraceInto the record given to Init; nothing before Init.
void Trace(const char* text, int type);

/// Trace with a printf format.
void TraceFormat(int type, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Two upper-case hexadecimal digits and one space per byte: "0A FF 05 ".
std::string HexDump(const uint8_t* bytes, size_t count);

}  // namespace zelk
