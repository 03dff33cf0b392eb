/*
 * Saves the recorded frames beside a capture and brings them back when that capture is read again.
 * Writing builds the whole image in memory, ending with a checksum, and hands it over in one call.
 * Reading takes four steps whose order matters: old frames are dropped, parse checks the file's
 * form, its fingerprint and channels are compared with the capture and the record, and then
 * restore fills g_recordedFrames. A file refused on the way therefore leaves no frames rather than
 * a partial set.
 */
#include "core/files/frames_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/display/trace_window.h"
#include "core/lang/extension_hints.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

namespace norvi {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'N', 'O', 'R', 'V', 'I', 'F', 'R', 'M'};
constexpr uint32_t kVersion = 1;
// 8 magic bytes and nine 32-bit words: 8 + 9 * 4 = 44; the 64-bit capture size counts as two
// words.
constexpr size_t kHeaderSize = 44;
constexpr size_t kFingerprintBytes = 65536;  // of the capture file's start
constexpr char kCaptureExtension[] = ".osc";
constexpr char kFramesExtension[] = ".frames";

struct Header {
    uint32_t channels, triggerChannel, frames, target, counter;
    uint64_t captureSize;
    uint32_t captureCrc;
};

// Header, window ends, newest positions and checksum; 2 channels with 3 frames give 44 + 24 + 8 +
// 4 = 80 bytes.
size_t fileSizeFor(uint32_t channels, uint32_t frames) {
    return kHeaderSize + 4 * size_t(frames) * channels + 4 * size_t(channels) + 4;
}
// Limits how much is read before the counts in the file have been checked.
const size_t kLargestFile = fileSizeFor(kMaxChannels, kRecordedFrames);

uint32_t crc32(const uint8_t* bytes, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        // The subtraction gives a mask of all ones when the lowest bit is set and zero otherwise,
        // so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint32_t get32(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }

// Reads a regular file of at most limit bytes whole; false for anything else (a FIFO or
// device is refused before it is opened, so the read cannot hang).
bool readSmallFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    const uintmax_t size = fs::file_size(path, error);
    if (error || size > limit) return false;
    std::ifstream in(path, std::ios::binary);
    bytes.resize(size_t(size));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // A file that shrank after its size was taken comes up short here and is refused.
    return bool(in) && in.gcount() == std::streamsize(bytes.size());
}

// Size and start-of-file CRC of the capture file: what ties a frames file to it.
bool captureFingerprint(const std::string& capturePath, uint64_t& size, uint32_t& crc) {
    std::error_code error;
    if (!fs::is_regular_file(capturePath, error)) return false;
    size = fs::file_size(capturePath, error);
    if (error) return false;
    std::ifstream in(capturePath, std::ios::binary);
    // A shorter capture is hashed whole; in a longer one, a change beyond the first 65536 bytes is
    // noticed only if it alters the size.
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(size, kFingerprintBytes)));
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    if (!in) return false;
    crc = crc32(head.data(), head.size());
    return true;
}

int channelsInUse() { return std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels); }

// Requires the same ranges that parse checks, so that what is written can be read back.
bool framesToKeep() {
    const RecordedFrames& f = g_recordedFrames;
    return channelsInUse() > 0 && f.capturedFrames >= 1 && f.capturedFrames <= kRecordedFrames && f.captureTarget >= 1 &&
           f.captureTarget <= f.capturedFrames && f.captureCounter >= 1 && f.captureCounter <= kRecordedFrames &&
           f.captureChannel >= 0 && f.captureChannel < channelsInUse();
}

// Checks the whole image; the header when it is whole, else false.
bool parse(const std::vector<uint8_t>& b, Header& h) {
    // With at least 48 bytes present, the fixed offsets up to 43 can be read before the real
    // length is known.
    if (b.size() < kHeaderSize + 4 || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) return false;
    if (get32(&b[8]) != kVersion) return false;
    h.channels = get32(&b[12]);
    h.triggerChannel = get32(&b[16]);
    h.frames = get32(&b[20]);
    h.target = get32(&b[24]);
    h.counter = get32(&b[28]);
    h.captureSize = uint64_t(get32(&b[32])) | uint64_t(get32(&b[36])) << 32;
    h.captureCrc = get32(&b[40]);
    if (h.channels < 1 || h.channels > uint32_t(kMaxChannels) || h.triggerChannel >= h.channels) return false;
    if (h.frames < 1 || h.frames > uint32_t(kRecordedFrames) || h.target < 1 || h.target > h.frames) return false;
    if (h.counter < 1 || h.counter > uint32_t(kRecordedFrames)) return false;
    // The counts were limited above, so this sum stays small, and the exact match is what lets
    // restore walk the arrays without checks of its own.
    if (b.size() != fileSizeFor(h.channels, h.frames)) return false;
    return crc32(b.data(), b.size() - 4) == get32(&b[b.size() - 4]);
}

void dropFrames() {
    const int request = g_recordedFrames.captureRequest;  // the "Frames" box keeps its number
    g_recordedFrames = {};
    g_recordedFrames.captureRequest = request;
}

void restore(const std::vector<uint8_t>& b, const Header& h) {
    RecordedFrames& f = g_recordedFrames;
    f.captureChannel = int(h.triggerChannel);
    f.capturedFrames = int(h.frames);
    f.captureTarget = int(h.target);
    f.captureCounter = int(h.counter);
    const uint8_t* at = &b[kHeaderSize];
    // Frames count from 1, so index 0 is not filled; the order, channels within frames, must match
    // WriteFramesFile.
    for (uint32_t k = 1; k <= h.frames; ++k)
        for (uint32_t c = 0; c < h.channels; ++c, at += 4) f.framePositions[c][k] = get32(at);
    for (uint32_t c = 0; c < h.channels; ++c, at += 4) {
        f.newestWritten[c] = get32(at);
        // Not kept in the file: it is taken from the record's present window ends.
        f.lastPosition[c] = g_drives.WindowEnd[c];
    }
}

}  // namespace

std::string FramesFilePath(const std::string& capturePath) {
    const size_t n = sizeof kCaptureExtension - 1;
    // The comparison is case-sensitive: A.osc becomes A.frames, while A.OSC becomes A.OSC.frames.
    const bool osc = capturePath.size() > n && capturePath.compare(capturePath.size() - n, n, kCaptureExtension) == 0;
    return (osc ? capturePath.substr(0, capturePath.size() - n) : capturePath) + kFramesExtension;
}

int WriteFramesFile(const std::string& capturePath) {
    const std::string path = FramesFilePath(capturePath);
    if (!framesToKeep()) {
        std::error_code error;
        // Removing a file that is not there sets no error, so that case still gives 1.
        fs::remove(path, error);
        return error ? 0 : 1;
    }
    uint64_t size = 0;
    uint32_t crc = 0;
    if (!captureFingerprint(capturePath, size, crc)) return 0;
    const RecordedFrames& f = g_recordedFrames;
    const uint32_t n = uint32_t(channelsInUse());
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    out.reserve(fileSizeFor(n, uint32_t(f.capturedFrames)));
    // This order fixes the offsets parse reads; the capture size goes low word first.
    for (uint32_t v : {kVersion, n, uint32_t(f.captureChannel), uint32_t(f.capturedFrames), uint32_t(f.captureTarget),
                       uint32_t(f.captureCounter), uint32_t(size), uint32_t(size >> 32), crc})
        put32(out, v);
    for (int k = 1; k <= f.capturedFrames; ++k)
        for (uint32_t c = 0; c < n; ++c) put32(out, f.framePositions[c][k]);
    for (uint32_t c = 0; c < n; ++c) put32(out, f.newestWritten[c]);
    // The checksum is computed before put32 appends, so it covers just the bytes in front of it.
    put32(out, crc32(out.data(), out.size()));
    return ReplaceFileWith(path, out.data(), out.size());
}

FramesFileResult ReadFramesFile(const std::string& capturePath) {
    dropFrames();
    const std::string path = FramesFilePath(capturePath);
    std::error_code error;
    // The link itself is examined, so a link to a missing target goes on and ends as Damaged, not
    // None.
    if (!fs::exists(fs::symlink_status(path, error))) return FramesFileResult::None;
    std::vector<uint8_t> bytes;
    Header h{};
    if (!readSmallFile(path, kLargestFile, bytes) || !parse(bytes, h)) {
        g_display.hintText = ExtensionHintText(ExtensionHint::FramesFileDamaged);
        return FramesFileResult::Damaged;
    }
    uint64_t size = 0;
    uint32_t crc = 0;
    if (!captureFingerprint(capturePath, size, crc) || size != h.captureSize || crc != h.captureCrc ||
        h.channels != uint32_t(channelsInUse()) || int32_t(h.triggerChannel) != g_drives.TriggerChannel) {
        g_display.hintText = ExtensionHintText(ExtensionHint::FramesFileMismatch);
        return FramesFileResult::Mismatch;
    }
    restore(bytes, h);
    // Looks at the restored captureTarget, so it has to follow restore.
    g_display.hintText = RecordedFrameIntact(g_recordedFrames.captureTarget, RecordedFrameSpan())
                             ? ExtensionHintText(ExtensionHint::FramesRestored)
                             : ExtensionHintText(ExtensionHint::FrameOverwritten);
    return FramesFileResult::Restored;
}

}  // namespace norvi
