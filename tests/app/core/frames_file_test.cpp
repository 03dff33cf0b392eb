// The recorded frames kept beside a capture file: the file's bytes, the round trip, and
// damaged or foreign files that are refused whole.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/files/frames_file.h"
#include "core/lang/extension_hints.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

namespace {

using core_testing::CoreTest;
using core_testing::readFile;
using core_testing::writeFile;
using namespace norvi;
using Bytes = std::vector<uint8_t>;

// A null hint reads as empty text, because building a std::string from a null pointer is
// undefined.
std::string hint() { return g_display.hintText ? g_display.hintText : ""; }

// CRC-32 (IEEE, reflected) by table, written apart from the program's own.
uint32_t referenceCrc(const uint8_t* bytes, size_t n) {
    // Built once, on the first call. Entry i is the remainder of the single byte i after eight
    // shifts, low bit first, with the reflected polynomial 0xEDB88320.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i;
            for (int k = 0; k < 8; ++k) v = (v & 1) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            t[i] = v;
        }
        return t;
    }();
    // Starting from all ones and inverting at the end are both part of this CRC. Leaving out
    // either would give other values than the standard ones.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Reads four bytes, lowest first, whatever the host's byte order: 10 27 00 00 gives 0x2710, which
// is 10000. The caller must see to it that at + 4 does not pass the end.
uint32_t get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Overwrites four bytes in place, lowest first, and never grows the vector, so the field must
// already be there.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// The file's closing CRC made right again after a change.
void resealed(Bytes& b) { put32(b, b.size() - 4, referenceCrc(b.data(), b.size() - 4)); }

// Starts each test with a capture on disk and a matching set of recorded frames in the globals,
// the two things WriteFramesFile draws on. The frames file itself is not written here; a test that
// needs one writes it first.
class FramesFile : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        capture = dir.file("Zelk-81.osc");
        frames = dir.file("Zelk-81.frames");
        // 70000 bytes is more than 64 KiB (65536), so that a test can change a byte beyond the
        // part the fingerprint covers.
        Bytes content(70000);
        for (size_t i = 0; i < content.size(); ++i) content[i] = uint8_t(i * 7 + 3);
        writeFile(capture, content);
        // A completed capture of 4 frames over 3 channels, triggered on channel 1, frame 2 chosen.
        g_drives.ChannelCount = 3;
        // Kept equal to captureChannel below. A test that changes the trigger channel for a new
        // file changes both.
        g_drives.TriggerChannel = 1;
        g_drives.ChannelShown[0] = g_drives.ChannelShown[1] = g_drives.ChannelShown[2] = -1;
        g_drives.DipNumber[0] = 100;
        RecordedFrames& f = g_recordedFrames;
        f.capturedFrames = 4;
        f.captureCounter = 4;
        f.captureTarget = 2;
        f.captureChannel = 1;
        // Frames count from 1, and slot 0 is left alone. Each position tells its frame and
        // channel, 200001 being frame 2 on channel 1, so mixed-up rows or columns would show after
        // a round trip.
        for (int k = 1; k <= 4; ++k)
            for (int c = 0; c < 3; ++c) f.framePositions[c][k] = 100000u * uint32_t(k) + uint32_t(c);
        for (int c = 0; c < 3; ++c) f.newestWritten[c] = 400500u + uint32_t(c);
    }
    // The frames of another capture, to see that reading replaces or drops them.
    void otherFrames() {
        // Clears everything first, then sets values the saved capture does not have, so that
        // anything left over can be told from anything restored. Call it after WriteFramesFile, or
        // these frames are the ones that get saved.
        g_recordedFrames = {};
        g_recordedFrames.captureRequest = 33;
        g_recordedFrames.capturedFrames = 9;
        g_recordedFrames.captureTarget = 9;
        g_recordedFrames.captureCounter = 9;
        g_recordedFrames.framePositions[0][1] = 5;
    }
    // Only meaningful after otherFrames(), which sets the nonzero counts, the position 5 and the
    // request 33 that are looked at here.
    void expectDropped() {
        EXPECT_EQ(0, g_recordedFrames.captureTarget);
        EXPECT_EQ(0, g_recordedFrames.capturedFrames);
        EXPECT_EQ(0, g_recordedFrames.captureCounter);
        EXPECT_EQ(0u, g_recordedFrames.framePositions[0][1]);
        EXPECT_EQ(33, g_recordedFrames.captureRequest);  // the Frames box keeps its number
    }

    std::string capture, frames;
};

TEST_F(FramesFile, SitsBesideTheCaptureUnderItsName) {
    // Only a lower-case ".osc" is replaced; other names get ".frames" added to the whole name.
    EXPECT_EQ("/d/Norvi.frames", FramesFilePath("/d/Norvi.osc"));
    EXPECT_EQ("/d/data.frames", FramesFilePath("/d/data"));
    EXPECT_EQ("/d/x.txt.frames", FramesFilePath("/d/x.txt"));
    EXPECT_EQ("/d/Norvi.OSC.frames", FramesFilePath("/d/Norvi.OSC"));  // the dialogs write ".osc"
}

TEST_F(FramesFile, HoldsTheHeaderThePositionsAndTwoChecksums) {
    // These nine characters are the usual CRC-32 test input, so the expected checksum is a known
    // constant and not one computed by the code under test.
    writeFile(capture, Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'});
    g_drives.ChannelCount = 1;
    g_drives.TriggerChannel = 0;
    g_recordedFrames.captureChannel = 0;
    g_recordedFrames.capturedFrames = 1;
    // The highest counter a reader accepts; 10001 is refused as damage further down.
    g_recordedFrames.captureCounter = 10000;
    g_recordedFrames.captureTarget = 1;
    // Four different bytes make the byte order visible: 0x04030201 must be stored as 1, 2, 3, 4.
    g_recordedFrames.framePositions[0][1] = 0x04030201;
    g_recordedFrames.newestWritten[0] = 0xA0B0C0D0;
    ASSERT_EQ(1, WriteFramesFile(capture));
    const Bytes b = readFile(frames);
    const Bytes expected = {
        'N', 'O', 'R', 'V', 'I', 'F', 'R', 'M',  // magic
        1, 0, 0, 0,                              // version
        1, 0, 0, 0,                              // channels
        0, 0, 0, 0,                              // trigger channel
        1, 0, 0, 0,                              // captured frames
        1, 0, 0, 0,                              // frame chosen
        0x10, 0x27, 0, 0,                        // counter 10000
        9, 0, 0, 0, 0, 0, 0, 0,                  // the capture's size
        0x26, 0x39, 0xF4, 0xCB,                  // CRC-32 of "123456789", the check value 0xCBF43926
        1, 2, 3, 4,                              // frame 1, channel 0
        0xD0, 0xC0, 0xB0, 0xA0,                  // newest written, channel 0
    };
    // The header takes 44 bytes, the one position and the one newest-written value 4 each, and the
    // closing CRC 4 more: 56 in all. The size is asserted first because the lines below subtract 4
    // from it.
    ASSERT_EQ(expected.size() + 4, b.size());
    EXPECT_EQ(expected, Bytes(b.begin(), b.end() - 4));
    EXPECT_EQ(referenceCrc(b.data(), b.size() - 4), get32(b, b.size() - 4));
}

TEST_F(FramesFile, BringsTheFramesBackAfterTheCaptureIsOpened) {
    ASSERT_EQ(1, WriteFramesFile(capture));
    // With 4 frames on 3 channels: 44 + 48 + 12 + 4 = 108 bytes.
    EXPECT_EQ(44u + 4 * 4 * 3 + 4 * 3 + 4, readFile(frames).size());
    const RecordedFrames saved = g_recordedFrames;
    // Wipes the frames in memory, so the values checked below can only have come from the file.
    otherFrames();
    g_drives.WindowEnd[0] = 777;
    EXPECT_EQ(FramesFileResult::Restored, ReadFramesFile(capture));
    const RecordedFrames& f = g_recordedFrames;
    EXPECT_EQ(4, f.capturedFrames);
    EXPECT_EQ(2, f.captureTarget);
    EXPECT_EQ(4, f.captureCounter);
    EXPECT_EQ(1, f.captureChannel);
    EXPECT_EQ(0, f.armed);
    EXPECT_EQ(33, f.captureRequest);
    EXPECT_EQ(777u, f.lastPosition[0]);  // the window now shown is no new frame
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(saved.newestWritten[c], f.newestWritten[c]);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(saved.framePositions[c][k], f.framePositions[c][k]) << c << "/" << k;
    }
    EXPECT_EQ(0u, f.framePositions[0][5]);
    EXPECT_EQ(ExtensionHintText(ExtensionHint::FramesRestored), hint());
}

TEST_F(FramesFile, AChosenFrameTheRingHasWrappedPastComesBackMarkedOverwritten) {
    g_recordedFrames.captureTarget = 1;
    // The newest sample is exactly one ring length past frame 1 on channel 0 (100000), so it has
    // taken that frame's slot. The frames are still restored and only the hint differs.
    g_recordedFrames.newestWritten[0] = 100000u + kRingSize;
    ASSERT_EQ(1, WriteFramesFile(capture));
    EXPECT_EQ(FramesFileResult::Restored, ReadFramesFile(capture));
    EXPECT_EQ(ExtensionHintText(ExtensionHint::FrameOverwritten), hint());
}

TEST_F(FramesFile, WithoutACompletedCaptureAnOldFileIsRemoved) {
    ASSERT_EQ(1, WriteFramesFile(capture));
    // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
    // its own type and the braced list would not compile.
    for (auto change : {+[] { g_recordedFrames.capturedFrames = 0; }, +[] { g_recordedFrames.captureTarget = 0; },
                        +[] { g_recordedFrames.captureCounter = 0; }, +[] { g_drives.ChannelCount = 0; }}) {
        // The state is put back after each pass, so just one condition is missing at a time.
        const RecordedFrames kept = g_recordedFrames;
        const int32_t channels = g_drives.ChannelCount;
        change();
        // Having nothing to save counts as success, and the stale frames file is deleted so it
        // cannot be read with the new capture.
        EXPECT_EQ(1, WriteFramesFile(capture));
        EXPECT_EQ((std::vector<std::string>{"Zelk-81.osc"}), dir.files());
        g_recordedFrames = kept;
        g_drives.ChannelCount = channels;
        // Gives the next pass an old file to remove.
        ASSERT_EQ(1, WriteFramesFile(capture));
    }
}

TEST_F(FramesFile, NoCaptureToTieTheFramesToWritesNothing) {
    // Without the capture there is no size or checksum to store, so the call returns 0 and leaves
    // no half-made file behind.
    EXPECT_EQ(0, WriteFramesFile(dir.file("missing.osc")));
    EXPECT_EQ((std::vector<std::string>{"Zelk-81.osc"}), dir.files());
}

TEST_F(FramesFile, ACaptureWithoutFramesDropsThoseOfTheDataBefore) {
    otherFrames();
    // Cleared so that the null check at the end proves the read set no hint: a capture without a
    // frames file is an ordinary case.
    g_display.hintText = nullptr;
    EXPECT_EQ(FramesFileResult::None, ReadFramesFile(capture));
    expectDropped();
    EXPECT_EQ(nullptr, g_display.hintText);
}

// One way to spoil a valid frames file. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct Damage {
    const char* name;
    void (*apply)(Bytes&);
};
std::ostream& operator<<(std::ostream& os, const Damage& d) { return os << d.name; }

class DamagedFramesFile : public FramesFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFramesFile, IsIgnoredWithAHint) {
    ASSERT_EQ(1, WriteFramesFile(capture));
    Bytes b = readFile(frames);
    GetParam().apply(b);
    writeFile(frames, b);
    // Must follow the write above, which saves the fixture's frames; from here on memory holds
    // different ones that the refused read has to drop.
    otherFrames();
    EXPECT_EQ(FramesFileResult::Damaged, ReadFramesFile(capture));
    expectDropped();
    EXPECT_EQ(ExtensionHintText(ExtensionHint::FramesFileDamaged), hint());
}

// The first four cases leave the closing CRC alone, so the length or the checksum gives them away.
// The others are resealed, so the CRC is right and the field itself must be refused. The fields
// sit at 8 (version), 12 (channels), 16 (trigger), 20 (frames), 24 (chosen frame) and 28
// (counter). Values lie just outside the range where there is one: trigger 3 of 3 channels, chosen
// frame 5 of 4.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFramesFile,
    ::testing::Values(
        Damage{"Empty", [](Bytes& b) { b.clear(); }},
        Damage{"CutShort", [](Bytes& b) { b.pop_back(); }},
        Damage{"OneByteTooMany", [](Bytes& b) { b.push_back(0); }},
        Damage{"AFlippedPositionBit", [](Bytes& b) { b[50] ^= 0x10; }},
        Damage{"AnotherMagic", [](Bytes& b) { b[0] = 'X'; resealed(b); }},
        Damage{"Version2", [](Bytes& b) { put32(b, 8, 2); resealed(b); }},
        Damage{"NoChannels", [](Bytes& b) { put32(b, 12, 0); resealed(b); }},
        Damage{"NineChannels", [](Bytes& b) { put32(b, 12, 9); resealed(b); }},
        Damage{"TriggerBeyondTheChannels", [](Bytes& b) { put32(b, 16, 3); resealed(b); }},
        Damage{"NoFrames", [](Bytes& b) { put32(b, 20, 0); resealed(b); }},
        Damage{"MoreFramesThanTheFileHolds", [](Bytes& b) { put32(b, 20, 5); resealed(b); }},
        Damage{"TenThousandAndOneFrames",
               [](Bytes& b) {
                   put32(b, 20, 10001);
                   // The length is made to fit 10001 frames on 3 channels, 120072 bytes, so a size
                   // check passes and only the limit on the count can refuse the file.
                   b.resize(44 + 4 * 10001 * 3 + 12 + 4);
                   resealed(b);
               }},
        Damage{"NoFrameChosen", [](Bytes& b) { put32(b, 24, 0); resealed(b); }},
        Damage{"ChosenFrameNotRecorded", [](Bytes& b) { put32(b, 24, 5); resealed(b); }},
        Damage{"CounterZero", [](Bytes& b) { put32(b, 28, 0); resealed(b); }},
        Damage{"CounterBeyondTenThousand", [](Bytes& b) { put32(b, 28, 10001); resealed(b); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the frames file stays intact and what it belongs to changes: the capture on disk or the
// channel settings in memory. That is reported as a mismatch, not as damage.
struct Foreign {
    const char* name;
    void (*apply)(const std::string& capture);
};
std::ostream& operator<<(std::ostream& os, const Foreign& f) { return os << f.name; }

class ForeignFramesFile : public FramesFile, public ::testing::WithParamInterface<Foreign> {};

TEST_P(ForeignFramesFile, IsIgnoredWithAHint) {
    ASSERT_EQ(1, WriteFramesFile(capture));
    // Runs between writing and reading. otherFrames() resets only the recorded frames, so a
    // changed channel count or trigger channel is still in place for the read.
    GetParam().apply(capture);
    otherFrames();
    EXPECT_EQ(FramesFileResult::Mismatch, ReadFramesFile(capture));
    expectDropped();
    EXPECT_EQ(ExtensionHintText(ExtensionHint::FramesFileMismatch), hint());
}

INSTANTIATE_TEST_SUITE_P(
    Mismatches, ForeignFramesFile,
    ::testing::Values(Foreign{"CaptureSavedAgainWithOtherData",
                              [](const std::string& path) {
                                  Bytes b = readFile(path);
                                  // Same size, but byte 1000 lies within the first 64 KiB, so the
                                  // capture's checksum differs.
                                  b[1000] ^= 1;
                                  writeFile(path, b);
                              }},
                      Foreign{"CaptureOfAnotherSize",
                              [](const std::string& path) {
                                  Bytes b = readFile(path);
                                  // The added byte comes after the first 64 KiB, so the checksum
                                  // still agrees and only the stored size reveals the change.
                                  b.push_back(0);
                                  writeFile(path, b);
                              }},
                      Foreign{"CaptureGone", [](const std::string& path) { std::remove(path.c_str()); }},
                      Foreign{"OtherChannelCount", [](const std::string&) { g_drives.ChannelCount = 4; }},
                      Foreign{"OtherTriggerChannel", [](const std::string&) { g_drives.TriggerChannel = 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramesFile, ADifferenceBeyondTheCapturesFirst64KiBStillMatches) {
    // The fingerprint covers the capture's size and its start, where its header and
    // window positions are; the samples further on are not read again.
    ASSERT_EQ(1, WriteFramesFile(capture));
    Bytes b = readFile(capture);
    // Offset 65536 is the first byte the fingerprint leaves out, as it covers 0 to 65535. The size
    // stays the same.
    b[65536] ^= 1;
    writeFile(capture, b);
    EXPECT_EQ(FramesFileResult::Restored, ReadFramesFile(capture));
}

TEST_F(FramesFile, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that opened it plainly would hang the test. mkfifo also needs the path to be
    // free, which it is because no frames file was written.
    ASSERT_EQ(0, ::mkfifo(frames.c_str(), 0600));
    otherFrames();
    EXPECT_EQ(FramesFileResult::Damaged, ReadFramesFile(capture));
    expectDropped();
}

}  // namespace
