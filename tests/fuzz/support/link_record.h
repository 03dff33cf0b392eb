#pragma once
// The acquisition record the link library's targets work on, set up as the library's
// first Init leaves it, on a virtual clock that only the targets move. Targets restore
// the record outside the rings between inputs instead of clearing all 72 MiB.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/t_ss_drives.h"

namespace fuzz {

/// The record (static), given to the library; the first call resets the library, installs
/// the virtual clock and initialises the record.
T_ssDrives_& linkRecord();

/// The record's bytes before and after the rings.
struct OutsideRings {
    static constexpr size_t kHeadSize = offsetof(T_ssDrives_, Ring);
    static constexpr size_t kTailStart = offsetof(T_ssDrives_, Ring) + sizeof(T_ssDrives_::Ring);

    std::vector<uint8_t> head, tail;

    static OutsideRings of(const T_ssDrives_& r);
    void restoreInto(T_ssDrives_& r) const;
    /// Clears the bytes of the field at [offset, offset + size) of the record, so that a
    /// comparison leaves it out.
    void forget(size_t offset, size_t size);
    bool operator==(const OutsideRings&) const = default;
};

}  // namespace fuzz
