/*
 * Saves an acquisition as one fixed-offset image of settings, followed by a ring per channel and
 * an end marker, and loads it back. Saving builds the image in memory and writes it before the
 * rings; loading checks image and marker first, and only then copies fields into the record,
 * brings them into range and reads the rings. Two layouts can be read, the current one first, but
 * only the current one is written. Both directions report through FileState and work in static
 * buffers, so they must stay on one thread.
 */
#include "capture_file.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "common/relaxed.h"
#include "link/zelk_connect_c.h"
#include "link_state.h"
#include "platform/regular_file.h"
#include "safe_file.h"
#include "trace.h"

// File layout. Integers are little-endian, which is also the record's own byte order, so
// per-channel blocks are copied as they stand.
static_assert(std::endian::native == std::endian::little);

namespace zelk {
namespace {

constexpr uint32_t kCurrentMagic = 0x20101018;
constexpr uint32_t kOlderMagic = 0x12345678;
constexpr uint32_t kEndMarker = 0x73767376;  // "vsvs"
constexpr size_t kHeaderOffset = 4;          // H: 100 int32
constexpr size_t kTriggerOffset = 404;       // T: 100 int32
constexpr size_t kSettingOffset = 804;       // S: 25 int32
constexpr size_t kChannelBlocksOffset = 904;
constexpr size_t kChannelBlockSize = 36;     // 9 int32
constexpr size_t kCurrentRingsOffset = 1399;
constexpr size_t kOlderRingsOffset = 1363;
// The largest file either version can be: eight rings and the end marker.
constexpr uint64_t kLargestFile = kCurrentRingsOffset + uint64_t(kMaxChannels) * kRingSize + 4;
constexpr int32_t kHeaderModelMark = 0x12345678;  // H entry 16
constexpr int32_t kHeaderEndMark = int32_t(0xAABBCCDD);  // H entry 99
constexpr int32_t kDeviceInfoPresent = 0x55;      // S entry 3
constexpr uint32_t kFileStateCode = 300;
// Stays set once a write has ended and is cleared by the next read, so it tells which of the two
// ran last. With all other bits clear, a successful write leaves 0xA000012C and a successful read
// 0x4000012C.
constexpr uint32_t kWriting = 1u << 29;
constexpr uint32_t kReadOk = 1u << 30;
constexpr uint32_t kWriteOk = 1u << 31;
constexpr int32_t kMaxTimebase = 52;
constexpr int32_t kMaxFactorIndex = 16;      // the longest factor table has 17 entries
constexpr int32_t kMaxHeightExtent = 10000;  // millivolts, or an index below that
constexpr int32_t kMaxDipNumber = 2047;      // samples per screen are 11 bits on the wire

// Per-channel blocks in file order; the older version has no FactorIndex.
constexpr size_t kCurrentBlocks[] = {
    offsetof(T_ssDrives_, ChannelSpare), offsetof(T_ssDrives_, ChannelShown), offsetof(T_ssDrives_, TriggerEnable),
    offsetof(T_ssDrives_, DipNumber),    offsetof(T_ssDrives_, HeightExtent), offsetof(T_ssDrives_, FactorIndex),
    offsetof(T_ssDrives_, ChannelOffset), offsetof(T_ssDrives_, FollowPos),   offsetof(T_ssDrives_, TriggerPos),
    offsetof(T_ssDrives_, WindowEnd),    offsetof(T_ssDrives_, StepPos),      offsetof(T_ssDrives_, PointComData),
    offsetof(T_ssDrives_, RingMark1),
};
constexpr size_t kOlderBlocks[] = {
    offsetof(T_ssDrives_, ChannelSpare), offsetof(T_ssDrives_, ChannelShown), offsetof(T_ssDrives_, TriggerEnable),
    offsetof(T_ssDrives_, DipNumber),    offsetof(T_ssDrives_, HeightExtent), offsetof(T_ssDrives_, ChannelOffset),
    offsetof(T_ssDrives_, FollowPos),    offsetof(T_ssDrives_, TriggerPos),   offsetof(T_ssDrives_, WindowEnd),
    offsetof(T_ssDrives_, StepPos),      offsetof(T_ssDrives_, PointComData), offsetof(T_ssDrives_, RingMark1),
};
// One byte per slot, stored after the int32 blocks; the three take 27 bytes, which makes the rings
// start at an odd offset.
constexpr size_t kByteBlocks[] = {offsetof(T_ssDrives_, TriggerLevel), offsetof(T_ssDrives_, TriggerEdge),
                                  offsetof(T_ssDrives_, TriggerFound)};

// 904 + 13 x 36 + 27 = 1399. A block added to or dropped from the table moves the rings, and this
// stops the build until the offset follows.
static_assert(kChannelBlocksOffset + std::size(kCurrentBlocks) * kChannelBlockSize + 3 * kChannelSlots ==
              kCurrentRingsOffset);
static_assert(kChannelBlocksOffset + std::size(kOlderBlocks) * kChannelBlockSize + 3 * kChannelSlots ==
              kOlderRingsOffset);

struct Version {
    uint32_t magic;
    const size_t* blocks;
    size_t blockCount;
    size_t ringsOffset;
    // Gates what the older layout lacks: model check, link information, diagnostic flags, device
    // information and channel means. Reading an older file leaves those fields of the record as
    // they were.
    bool current;
};
constexpr Version kCurrent{kCurrentMagic, kCurrentBlocks, std::size(kCurrentBlocks), kCurrentRingsOffset, true};
constexpr Version kOlder{kOlderMagic, kOlderBlocks, std::size(kOlderBlocks), kOlderRingsOffset, false};

char* fieldOf(T_ssDrives_& r, size_t offset) { return reinterpret_cast<char*>(&r) + offset; }

int32_t getInt(const uint8_t* image, size_t offset) {
    int32_t v;
    std::memcpy(&v, image + offset, 4);
    return v;
}
void putInt(uint8_t* image, size_t offset, int32_t v) { std::memcpy(image + offset, &v, 4); }

int32_t headerEntry(const uint8_t* image, int entry) { return getInt(image, kHeaderOffset + 4 * size_t(entry)); }

// DeviceName[5] + 256 x [6] + 65536 x [7] + 16777216 x [9].
int32_t modelCodeOf(const T_ssDrives_& r) {
    // The step through uint8_t keeps a char above 0x7F from sign-extending over the other bytes of
    // the code.
    const auto b = [&](int i) { return uint32_t(uint8_t(loadRelaxed(r.DeviceName[i]))); };
    return int32_t(b(5) | b(6) << 8 | b(7) << 16 | b(9) << 24);
}

bool nameStillInitial(const T_ssDrives_& r) {
    return loadRelaxed(r.DeviceName[5]) == 'X' && loadRelaxed(r.DeviceName[6]) == 'X' &&
           loadRelaxed(r.DeviceName[7]) == 'X' && loadRelaxed(r.DeviceName[9]) == ' ';
}

// What a checked file will restore, decided before any field of the record changes.
struct CheckedFile {
    uint8_t image[kCurrentRingsOffset];  // everything before the rings
    int32_t channels;                     // C
    bool takeModel;                       // copy the model code into the device name
};

// Magic, model, channel count, size and end marker; nothing is changed.
bool checkFile(const platform::RegularFile& file, const Version& v, const T_ssDrives_& r, CheckedFile& out) {
    if (!file.readAt(out.image, v.ringsOffset, 0)) return false;
    if (uint32_t(getInt(out.image, 0)) != v.magic) return false;
    out.takeModel = false;
    if (v.current) {
        // Without an identified device and with the name still initial, a file of any model passes
        // and a non-zero code is adopted. Adopting a code other than the initial one changes the
        // name, so later files must then carry the same model.
        const int32_t fileModel = headerEntry(out.image, 15);
        if (!g_link.deviceIdentified && nameStillInitial(r))
            out.takeModel = fileModel != 0;
        else if (fileModel != modelCodeOf(r))
            return false;
    }
    const int32_t c = headerEntry(out.image, 0);
    if (c < 1) return false;  // a file without a channel would leave nothing to show or index
    out.channels = std::min(c, int32_t(kMaxChannels));
    // The marker's place follows from the channel count, so finding it there confirms the count
    // and the file's length together.
    const uint64_t marker = v.ringsOffset + uint64_t(out.channels) * kRingSize;
    uint32_t end = 0;
    return file.readAt(&end, 4, marker) && end == kEndMarker;
}

// Values later used as indexes, counts or divisors are kept where every reader can use them.
void keepInRange(T_ssDrives_& r) {
    // DeviceChannels is not restored from the file, so the limit is the one already in the record;
    // only a local copy is clamped. ChannelCount needs no lower limit because checkFile refuses
    // counts below 1.
    const int32_t deviceChannels = std::clamp(r.DeviceChannels, 1, int32_t(kMaxChannels));
    r.ChannelCount = std::min(r.ChannelCount, deviceChannels);
    r.CurrentChannel = std::clamp(r.CurrentChannel, 0, deviceChannels - 1);
    r.TriggerChannel = std::clamp(r.TriggerChannel, 0, deviceChannels - 1);
    // Channels beyond the device's are hidden whatever the file says: with 4, slots 4 to 7 are
    // cleared.
    if (deviceChannels < kMaxChannels)
        for (int32_t c = deviceChannels; c < kMaxChannels; ++c) r.ChannelShown[c] = 0;
    if (r.StreamChannel < 0 || r.StreamChannel >= kMaxChannels) r.StreamChannel = 0;
    r.TimeSizeAdj = uint8_t(std::min<int32_t>(r.TimeSizeAdj, kMaxTimebase));
    r.TimeSizeOnLock = uint8_t(std::min<int32_t>(r.TimeSizeOnLock, kMaxTimebase));
    r.DeviceDipNumber = std::clamp(r.DeviceDipNumber, 0, kMaxDipNumber);
    // Wraps instead of clamping: 9 becomes 1, and a negative value also ends in 0..7.
    r.DiffChannelA &= 7;
    r.DiffChannelB &= 7;
    for (int c = 0; c < kChannelSlots; ++c) {
        r.HeightExtent[c] = std::clamp(r.HeightExtent[c], 1, kMaxHeightExtent);
        r.FactorIndex[c] = std::clamp(r.FactorIndex[c], 0, kMaxFactorIndex);
        r.DipNumber[c] = std::clamp(r.DipNumber[c], 1, kMaxDipNumber);
    }
}

void restoreFields(T_ssDrives_& r, const Version& v, const CheckedFile& f) {
    const uint8_t* im = f.image;
    const auto h = [&](int e) { return headerEntry(im, e); };
    if (f.takeModel) {
        // Unpacks in the order modelCodeOf packs, lowest byte first: 0x20434241 gives A, B, C and
        // a blank at indexes 5, 6, 7 and 9.
        const auto code = uint32_t(h(15));
        storeRelaxed(r.DeviceName[5], char(code));
        storeRelaxed(r.DeviceName[6], char(code >> 8));
        storeRelaxed(r.DeviceName[7], char(code >> 16));
        storeRelaxed(r.DeviceName[9], char(code >> 24));
    }
    r.ChannelCount = f.channels;
    r.SlowTimebase = h(1);
    r.ViewOption = h(2);
    r.CurrentChannel = h(3);
    r.TriggerChannel = h(4);
    r.LevelScaleMask = h(5);
    r.RunFlags = h(6);
    r.StreamChannel = h(8);
    r.ChDisplayEnStatusFormMcu = h(9);
    r.TriggerX = h(10);
    r.DiffOn = h(11);
    r.DiffChannelA = h(12);
    r.DiffChannelB = h(13);
    r.TimebaseCopy = h(14);
    if (v.current) {
        r.FileDiagFlags = h(17);
        // The writer stores LinkInfo here, but it comes back in FileLinkInfo, so the record's own
        // LinkInfo is not overwritten.
        std::memcpy(&r.FileLinkInfo, im + kHeaderOffset + 4 * 20, sizeof r.FileLinkInfo);
    }
    r.TrigWritePos = uint32_t(getInt(im, kTriggerOffset));
    r.PrevStepPos = uint32_t(getInt(im, kTriggerOffset + 4));
    r.LastStepPos = uint32_t(getInt(im, kTriggerOffset + 8));
    r.DeviceDipNumber = getInt(im, kTriggerOffset + 12);
    const auto s = [&](int e) { return getInt(im, kSettingOffset + 4 * size_t(e)); };
    r.TimeSizeAdj = uint8_t(s(0));
    r.TimeSizeOnLock = uint8_t(s(1));
    r.TimeSizeSpare = uint8_t(s(2));
    if (v.current) {
        if (s(3) == kDeviceInfoPresent)
            for (int i = 0; i < 16; ++i) storeRelaxed(r.DeviceInfo[i], uint8_t(s(4 + i)));
        // Entries 21 to 24 end the 25-entry setting area, so only four means are stored; the other
        // four are set to 0.
        for (int i = 0; i < 4; ++i) r.ChannelMean[i] = uint8_t(s(21 + i));
        for (int i = 4; i < 8; ++i) r.ChannelMean[i] = 0;
    }
    // Walks the blocks in table order. Thirteen bring it from 904 to 1372 and the byte blocks to
    // 1399, where the rings start; in an older file it ends at 1363.
    size_t at = kChannelBlocksOffset;
    for (size_t b = 0; b < v.blockCount; ++b, at += kChannelBlockSize)
        std::memcpy(fieldOf(r, v.blocks[b]), im + at, kChannelBlockSize);
    for (size_t b : kByteBlocks) {
        std::memcpy(fieldOf(r, b), im + at, kChannelSlots);
        at += kChannelSlots;
    }
    // Must come last, since the block copies above overwrite HeightExtent, FactorIndex and
    // DipNumber with raw file values.
    keepInRange(r);
}

// One version: check the whole file, then restore. True when everything was read.
bool readVersion(const platform::RegularFile& file, const Version& v, T_ssDrives_& r) {
    static CheckedFile checked;  // GUI thread only; kept off the stack
    if (!checkFile(file, v, r, checked)) return false;
    restoreFields(r, v, checked);
    // Goes by the count in the file and not by ChannelCount, which keepInRange may have lowered to
    // the device's channels.
    for (int32_t c = 0; c < checked.channels; ++c)
        if (!file.readAt(r.Ring[c], kRingSize, v.ringsOffset + uint64_t(c) * kRingSize)) return false;
    return true;
}

void buildImage(const T_ssDrives_& r, uint8_t* im) {
    // The buffer is reused between writes; clearing it makes the entries not set below, such as
    // header entry 7, zero in every file.
    std::memset(im, 0, kCurrentRingsOffset);
    putInt(im, 0, int32_t(kCurrentMagic));
    const auto h = [&](int e, int32_t value) { putInt(im, kHeaderOffset + 4 * size_t(e), value); };
    h(0, r.ChannelCount);
    h(1, r.SlowTimebase);
    h(2, r.ViewOption);
    h(3, r.CurrentChannel);
    h(4, r.TriggerChannel);
    h(5, r.LevelScaleMask);
    h(6, r.RunFlags);
    h(8, r.StreamChannel);
    h(9, r.ChDisplayEnStatusFormMcu);
    h(10, r.TriggerX);
    h(11, r.DiffOn);
    h(12, r.DiffChannelA);
    h(13, r.DiffChannelB);
    h(14, r.TimebaseCopy);
    h(15, modelCodeOf(r));
    h(16, kHeaderModelMark);
    h(17, r.FileDiagFlags);
    std::memcpy(im + kHeaderOffset + 4 * 20, &r.LinkInfo, sizeof r.LinkInfo);
    h(99, kHeaderEndMark);
    putInt(im, kTriggerOffset, int32_t(r.TrigWritePos));
    putInt(im, kTriggerOffset + 4, int32_t(r.PrevStepPos));
    putInt(im, kTriggerOffset + 8, int32_t(r.LastStepPos));
    putInt(im, kTriggerOffset + 12, r.DeviceDipNumber);
    const auto s = [&](int e, int32_t value) { putInt(im, kSettingOffset + 4 * size_t(e), value); };
    s(0, r.TimeSizeAdj);
    s(1, r.TimeSizeOnLock);
    s(2, r.TimeSizeSpare);
    s(3, kDeviceInfoPresent);
    for (int i = 0; i < 16; ++i) s(4 + i, loadRelaxed(r.DeviceInfo[i]));
    for (int i = 0; i < 4; ++i) s(21 + i, r.ChannelMean[i]);
    size_t at = kChannelBlocksOffset;
    for (size_t b : kCurrentBlocks) {
        std::memcpy(im + at, reinterpret_cast<const char*>(&r) + b, kChannelBlockSize);
        at += kChannelBlockSize;
    }
    for (size_t b : kByteBlocks) {
        std::memcpy(im + at, reinterpret_cast<const char*>(&r) + b, kChannelSlots);
        at += kChannelSlots;
    }
}

// Clears before it sets, so a bit named in both ends up set. The work is done unsigned because
// kWriteOk is bit 31.
void setFileState(T_ssDrives_& r, uint32_t clear, uint32_t set) {
    r.FileState = int32_t((uint32_t(r.FileState) & ~clear) | set);
}

}  // namespace

int32_t writeCaptureFile(const char* path) {
    T_ssDrives_* r = g_link.record;
    if (r == nullptr || path == nullptr) return 0;
    // Set before any step below can fail: a refused or broken write then shows the code without
    // kWriteOk.
    setFileState(*r, kWriting | kWriteOk | 0xFFFF, kWriting | kFileStateCode);
    if (!g_link.deviceIdentified) return 0;
    // While acquiring, the ring marks are renewed first because buildImage copies RingMark1 into
    // the file.
    if (r->RunFlags & 1) CZelkConnectCApp().SetRxDataEndPointC();

    // The image stores ChannelCount unclamped, and checkFile limits it to the same maximum: 12
    // gives eight rings here and eight there.
    const int32_t channels = std::clamp(r->ChannelCount, 0, int32_t(kMaxChannels));
    static uint8_t image[kCurrentRingsOffset];  // GUI thread only
    buildImage(*r, image);
    FileReplacer file(path);
    bool ok = file.write(image, sizeof image);
    for (int32_t c = 0; ok && c < channels; ++c) ok = file.write(r->Ring[c], kRingSize);
    const uint32_t marker = kEndMarker;
    ok = ok && file.write(&marker, 4) && file.commit();
    if (!ok) return 0;
    setFileState(*r, 0, kWriteOk);
    return 1;
}

int32_t readCaptureFile(const char* path) {
    T_ssDrives_* r = g_link.record;
    if (r == nullptr || path == nullptr) return 0;
    TraceFormat(3, "ReadDataFromFileC: %s", path);
    // Drops the result of an earlier read before the file is opened, so a failure cannot show an
    // old kReadOk.
    setFileState(*r, kWriting | kReadOk | 0xFFFF, kFileStateCode);
    // Opened once, without blocking: a FIFO or device in place of the file is refused
    // at once, and so is anything longer than the largest capture.
    const platform::RegularFile file = platform::RegularFile::open(path, kLargestFile);
    if (!file.ok()) TraceFormat(3, "ReadDataFromFileC: %s", file.problem().text.c_str());
    int32_t result;
    // The current layout is tried first; an older file fails its magic test in checkFile, before
    // the record is touched.
    if (readVersion(file, kCurrent, *r)) {
        setFileState(*r, 0, kReadOk);
        result = 1;
    } else if (g_link.deviceIdentified) {
        result = 0;
    } else {
        // Without an identified device an older file may be opened; its outcome shows only in FileState.
        if (readVersion(file, kOlder, *r)) setFileState(*r, 0, kReadOk);
        result = 1;
    }
    // An older file carries no FileDiagFlags, so the value already in the record is used then.
    if (result == 1) r->DiagFlags = r->FileDiagFlags & 3;
    return result;
}

}  // namespace zelk
