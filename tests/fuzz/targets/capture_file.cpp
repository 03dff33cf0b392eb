// Property: a file of any content, read as a capture file with or without an identified
// device, is refused or read without a fault; a file that does not read (FileState bit 30
// clear) leaves the record as it was, and one that does leaves every index, count and
// divisor the program uses within its range. Each input is read as a file of its own,
// then as the start of a file completed to the size its header's channel count calls for,
// rings as zeros and the end marker in place, so that the restore is reached too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "capture_file.h"
#include "fuzz_check.h"
#include "link_record.h"
#include "link_state.h"
#include "scratch_file.h"
#include "split_points.h"

namespace {

constexpr uint32_t kCurrentMagic = 0x20101018;
constexpr uint64_t kCurrentRings = 1399, kOlderRings = 1363;
constexpr uint32_t kEndMarker = 0x73767376;
constexpr uint32_t kReadOk = 1u << 30;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void checkInRange(const T_ssDrives_& r) {
    const int32_t dc = r.DeviceChannels;
    FUZZ_CHECK(r.ChannelCount >= 1 && r.ChannelCount <= dc);
    FUZZ_CHECK(r.CurrentChannel >= 0 && r.CurrentChannel < dc);
    FUZZ_CHECK(r.TriggerChannel >= 0 && r.TriggerChannel < dc);
    FUZZ_CHECK(r.StreamChannel >= 0 && r.StreamChannel < kMaxChannels);
    FUZZ_CHECK(r.TimeSizeAdj <= 52 && r.TimeSizeOnLock <= 52);
    FUZZ_CHECK(r.DeviceDipNumber >= 0 && r.DeviceDipNumber <= 2047);
    FUZZ_CHECK(r.DiffChannelA >= 0 && r.DiffChannelA < kMaxChannels);
    FUZZ_CHECK(r.DiffChannelB >= 0 && r.DiffChannelB < kMaxChannels);
    for (int c = 0; c < kChannelSlots; ++c) {
        FUZZ_CHECK(r.HeightExtent[c] >= 1 && r.HeightExtent[c] <= 10000);
        FUZZ_CHECK(r.FactorIndex[c] >= 0 && r.FactorIndex[c] <= 16);
        FUZZ_CHECK(r.DipNumber[c] >= 1 && r.DipNumber[c] <= 2047);
        if (c >= dc && c < kMaxChannels) FUZZ_CHECK(r.ChannelShown[c] == 0);
    }
}

// Reads the file at path into the record as set up from `choice`; checks the outcome.
void readAndCheck(const std::string& path, uint64_t choice) {
    T_ssDrives_& r = fuzz::linkRecord();
    static const fuzz::OutsideRings fresh = fuzz::OutsideRings::of(r);
    fresh.restoreInto(r);
    const bool identified = (choice & 1) != 0;
    zelk::g_link.deviceIdentified = identified;
    if (identified) std::memcpy(r.DeviceName, "Zelk-52A  ", 11);
    r.DeviceChannels = int32_t(1 + (choice >> 1) % 8);
    const fuzz::OutsideRings before = fuzz::OutsideRings::of(r);

    const int32_t result = zelk::readCaptureFile(path.c_str());
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(!identified || result == 0 || (uint32_t(r.FileState) & kReadOk) != 0);
    if ((uint32_t(r.FileState) & kReadOk) != 0) {
        checkInRange(r);
        return;
    }
    fuzz::OutsideRings after = fuzz::OutsideRings::of(r);
    fuzz::OutsideRings expected = before;
    for (fuzz::OutsideRings* s : {&after, &expected}) {
        s->forget(offsetof(T_ssDrives_, FileState), sizeof r.FileState);
        s->forget(offsetof(T_ssDrives_, DiagFlags), sizeof r.DiagFlags);
        s->forget(offsetof(T_ssDrives_, TraceText) + 3 * kTraceLineSize, kTraceLineSize);
    }
    FUZZ_CHECK(after == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint64_t choice = fuzz::hashOf(data, size);
    const std::string path = fuzz::scratchPath("capture.osc");
    FUZZ_CHECK(fuzz::writeScratchFile(path, data, size, size));
    readAndCheck(path, choice);

    const bool current = size >= 4 && le32(data) == kCurrentMagic;
    const int32_t channels = size >= 8 ? std::clamp(int32_t(le32(data + 4)), 1, int32_t(kMaxChannels)) : 1;
    const uint64_t marker = (current ? kCurrentRings : kOlderRings) + uint64_t(channels) * kRingSize;
    FUZZ_CHECK(fuzz::writeScratchFile(path, data, size, std::max<uint64_t>(size, marker + 4)));
    FUZZ_CHECK(fuzz::writeScratchAt(path, &kEndMarker, 4, marker));
    readAndCheck(path, choice >> 8);
    return 0;
}
