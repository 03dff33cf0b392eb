/*
 * Keeps one static acquisition record per process and copies the bytes on either side of its rings
 * out, back in, or to zero.
 */
#include "link_record.h"

#include <cstring>

#include "link_state.h"
#include "platform/clock.h"
#include "record_init.h"
#include "test_seams.h"

namespace fuzz {

T_ssDrives_& linkRecord() {
    static T_ssDrives_ record;
    static platform::VirtualClock clock{1000};
    static const bool ready = [] {
        // The clock goes in first, so that any time read during the reset or the initialisation is
        // already virtual.
        platform::installClock(&clock);
        zelk::resetLibraryForTests();
        zelk::initialiseRecord(record);
        zelk::g_link.record = &record;
        return true;
    }();
    (void)ready;
    return record;
}

OutsideRings OutsideRings::of(const T_ssDrives_& r) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    return {{bytes, bytes + kHeadSize}, {bytes + kTailStart, bytes + sizeof(T_ssDrives_)}};
}

void OutsideRings::restoreInto(T_ssDrives_& r) const {
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    std::memcpy(bytes, head.data(), head.size());
    std::memcpy(bytes + kTailStart, tail.data(), tail.size());
}

void OutsideRings::forget(size_t offset, size_t size) {
    // A record offset of kTailStart + 8 clears tail from index 8; a range that touches the rings
    // matches neither branch and changes nothing.
    if (offset + size <= kHeadSize) std::memset(head.data() + offset, 0, size);
    else if (offset >= kTailStart) std::memset(tail.data() + (offset - kTailStart), 0, size);
}

}  // namespace fuzz
