// Capture files, checked at the byte offsets of the file layout, built by hand where the
// library must read what another writer produced.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "link_state.h"
#include "support/temp_files.h"

using testing_support::LinkFixture;

namespace {

// Bytes in one channel's ring, one per sample: 8 MiB. The largest capture, with eight rings, is
// therefore 1399 + 8 x 8388608 + 4 = 67110267 bytes.
constexpr size_t R = 8388608;

// Reads a little-endian value. Each byte is widened to unsigned before its shift, since 0x80 or
// more shifted by 24 as an int would reach the sign bit. at() throws beyond the end, so a file
// that is too short fails the test instead of being read out of bounds.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}

// The inverse of le32. It only overwrites bytes the vector already has, so the file must be given
// its full size first. Negative fields are passed as unsigned: -1 becomes four 0xFF bytes.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + size_t(i)) = uint8_t(v >> (8 * i));
}

// A capture file written by hand: magic, H, T, S, the per-channel blocks and rings of
// `channels` channels with ring c filled with c + 1, and the end marker.
std::vector<uint8_t> handMadeFile(bool current, int32_t headerChannels, size_t channels) {
    // The older layout is 36 bytes shorter because it lacks the nine 32-bit FactorIndex values.
    // What follows them moves up by as much: ChannelOffset lies at 1084 instead of 1120, and
    // TriggerLevel at 1336 instead of 1372.
    const size_t rings = current ? 1399 : 1363;
    std::vector<uint8_t> f(rings + channels * R + 4, 0);
    put32(f, 0, current ? 0x20101018 : 0x12345678);
    // Independent of `channels`, so that a header can claim more rings than the body holds. All
    // fields not set here stay 0, including the model code, which the tests fill in themselves.
    put32(f, 4, uint32_t(headerChannels));
    for (size_t c = 0; c < channels; ++c) std::memset(f.data() + rings + c * R, int(c + 1), R);
    put32(f, rings + channels * R, 0x73767376);
    return f;
}

// Gives each test its own temporary directory and a capture path inside it. The tests fill the
// record, write or read through app, and compare the bytes of the file or the fields of the
// record.
class CaptureFile : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_FALSE(dir.path().empty());
        path = dir.file("capture.osc");
        init();
    }
    // Copies exactly 11 bytes, so the literal needs at least ten characters before its terminator.
    // The flag matters in both directions: without it a write is refused, and with it a read turns
    // away a file of another model.
    void identify(const char* name) {
        std::memcpy(record.DeviceName, name, 11);
        zelk::g_link.deviceIdentified = true;
    }
    testing_support::TempDir dir{"norvi-capture"};
    std::string path;
};

}  // namespace

// The offsets checked below follow from the layout: 100 H entries from 4, 100 T entries from 404,
// 25 S entries from 804, blocks of nine 32-bit values from 904, three arrays of nine bytes from
// 1372, and the rings from 1399. The fields mostly get different values, so that two swapped ones
// show.
TEST_F(CaptureFile, WrittenFileHoldsEveryFieldAtItsOffset) {
    identify("Zelk-52A  ");
    record.ChannelCount = 2;
    record.SlowTimebase = 1;
    record.ViewOption = 0;
    record.CurrentChannel = 1;
    record.TriggerChannel = 1;
    record.LevelScaleMask = 0x21;
    record.RunFlags = 0;  // stopped: the ring marks are not set again
    record.StreamChannel = 1;
    record.ChDisplayEnStatusFormMcu = 3;
    record.TriggerX = 123;
    record.DiffOn = -1;
    record.DiffChannelA = 1;
    record.DiffChannelB = 0;
    record.TimebaseCopy = 31;
    record.FileDiagFlags = 6;
    record.LinkInfo.ActiveLink = 1;
    std::strcpy(record.LinkInfo.PeerName, "Local_USB");
    record.TrigWritePos = 0x11111111;
    record.PrevStepPos = 0x22222222;
    record.LastStepPos = 0x33333333;
    record.DeviceDipNumber = 1600;
    record.TimeSizeAdj = 30;
    record.TimeSizeOnLock = 29;
    record.TimeSizeSpare = 7;
    for (int i = 0; i < 16; ++i) record.DeviceInfo[i] = uint8_t(0xA0 + i);
    for (int i = 0; i < 8; ++i) record.ChannelMean[i] = uint8_t(10 + i);
    for (int c = 0; c < 9; ++c) {
        record.ChannelSpare[c] = 0x100 + c;
        record.PointComData[c] = 0x1200 + c;
        record.RingMark1[c] = 0x1300 + c;
        record.FactorIndex[c] = c;
        record.TriggerLevel[c] = uint8_t(40 + c);
        record.TriggerEdge[c] = uint8_t(50 + c);
        record.TriggerFound[c] = uint8_t(60 + c);
    }
    record.Ring[0][0] = 0x01;
    // The last cell of the last ring written, which must land directly before the end marker;
    // together with the first cell of ring 0 it fixes both ends of the sample area.
    record.Ring[1][R - 1] = 0xFE;
    record.Ring[2][0] = 0x77;  // not a channel in use: not written

    ASSERT_EQ(1, app.WriteDataToFileC(path.c_str()));
    const std::vector<uint8_t> f = testing_support::readFile(path);
    ASSERT_EQ(1399 + 2 * R + 4, f.size());
    EXPECT_EQ(0x20101018u, le32(f, 0));
    const uint32_t h[] = {2, 1, 0, 1, 1, 0x21, 0, 0, 1, 3, 123, 0xFFFFFFFF, 1, 0, 31};
    for (size_t e = 0; e < std::size(h); ++e) EXPECT_EQ(h[e], le32(f, 4 + 4 * e)) << "H entry " << e;
    // Of the device name only the four characters from index 5 are stored, the first in the lowest
    // byte: 0x35, 0x32, 0x41, 0x20.
    EXPECT_EQ(0x20413235u, le32(f, 4 + 4 * 15));  // '5', '2', 'A', ' '
    EXPECT_EQ(0x12345678u, le32(f, 4 + 4 * 16));
    EXPECT_EQ(6u, le32(f, 4 + 4 * 17));
    EXPECT_EQ(1u, le32(f, 4 + 4 * 20 + 8));        // LinkInfo.ActiveLink
    EXPECT_EQ(0, std::memcmp(f.data() + 4 + 80 + 20, "Local_USB", 10));
    EXPECT_EQ(0xAABBCCDDu, le32(f, 4 + 4 * 99));
    EXPECT_EQ(0x11111111u, le32(f, 404));
    EXPECT_EQ(0x33333333u, le32(f, 412));
    EXPECT_EQ(1600u, le32(f, 416));
    EXPECT_EQ(0u, le32(f, 420));
    EXPECT_EQ(30u, le32(f, 804));
    EXPECT_EQ(29u, le32(f, 808));
    EXPECT_EQ(7u, le32(f, 812));
    EXPECT_EQ(0x55u, le32(f, 816));
    EXPECT_EQ(0xA0u, le32(f, 820));
    // Each of the 16 info bytes is widened to a 32-bit entry, so the last one lies at 820 + 15 x
    // 4.
    EXPECT_EQ(0xAFu, le32(f, 880));
    EXPECT_EQ(0u, le32(f, 884));
    EXPECT_EQ(10u, le32(f, 888));
    // Only the first four means have room in the file: 888 + 4 x 4 = 904 is already the start of
    // the per-channel blocks.
    EXPECT_EQ(13u, le32(f, 900));
    EXPECT_EQ(0x100u, le32(f, 904));
    EXPECT_EQ(0x108u, le32(f, 904 + 32));
    EXPECT_EQ(0xFFFFFFFFu, le32(f, 940));          // ChannelShown[0] initial -1
    EXPECT_EQ(1600u, le32(f, 1012));                // DipNumber[0]
    EXPECT_EQ(100u, le32(f, 1048));                 // HeightExtent[0]
    EXPECT_EQ(3u, le32(f, 1084 + 12));              // FactorIndex[3]
    EXPECT_EQ(125u, le32(f, 1120));                 // ChannelOffset[0]
    EXPECT_EQ(0x1208u, le32(f, 1300 + 32));         // PointComData[8]
    EXPECT_EQ(0x1300u, le32(f, 1336));
    EXPECT_EQ(40, f[1372]);
    EXPECT_EQ(48, f[1380]);
    EXPECT_EQ(50, f[1381]);
    EXPECT_EQ(60, f[1390]);
    EXPECT_EQ(68, f[1398]);
    EXPECT_EQ(0x01, f[1399]);
    EXPECT_EQ(0xFE, f[1399 + 2 * R - 1]);
    EXPECT_EQ(0x73767376u, le32(f, 1399 + 2 * R));

    // Taken as unsigned because bit 31 is the sign bit. The mask also covers bit 30, which a
    // successful read sets and a write must leave clear.
    const uint32_t state = uint32_t(record.FileState);
    EXPECT_EQ(300u, state & 0xFFFF);
    EXPECT_EQ(0xA0000000u, state & 0xE0000000u);  // bits 29 (writing) and 31 (written)
}

TEST_F(CaptureFile, RoundTripRestoresFieldsAndRings) {
    identify("Zelk-81    ");
    record.ChannelCount = 8;
    record.RunFlags = -1;  // live: the ring marks are taken from the windows first
    for (int c = 0; c < 8; ++c) {
        record.WindowEnd[c] = 5000 + c;
        record.Ring[c][c * 1000] = uint8_t(c + 1);
    }
    record.FileDiagFlags = 7;
    ASSERT_EQ(1, app.WriteDataToFileC(path.c_str()));
    EXPECT_EQ(5003u, record.RingMark1[3]);

    // Everything checked after the read is spoiled first, so that a value left over in memory
    // cannot pass for one restored from the file.
    for (int c = 0; c < 8; ++c) record.Ring[c][c * 1000] = 0;
    record.WindowEnd[3] = 1;
    record.RingMark1[3] = 1;
    record.TriggerX = 9;
    ASSERT_EQ(1, app.ReadDataFromFileC(path.c_str(), &record));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(c + 1, record.Ring[c][c * 1000]);
    EXPECT_EQ(5003u, record.WindowEnd[3]);
    EXPECT_EQ(5003u, record.RingMark1[3]);
    // The record still had its initial 50 when it was written; the 9 came later.
    EXPECT_EQ(50, record.TriggerX);
    EXPECT_EQ(3, record.DiagFlags);  // FileDiagFlags AND 3
    EXPECT_EQ(0x40000000u, uint32_t(record.FileState) & 0x60000000u);  // bit 31 keeps the last write
    EXPECT_EQ(300, record.FileState & 0xFFFF);
    EXPECT_EQ("ReadDataFromFileC: " + path, std::string(record.TraceText[3]));
}

TEST_F(CaptureFile, TwelveChannelsInTheHeaderAreReadAsEight) {
    identify("Zelk-XXX  ");
    // The header claims twelve channels but eight rings follow, so the count must be limited
    // before the end marker is looked for: with twelve, it would be expected four rings beyond the
    // end of the file.
    std::vector<uint8_t> f = handMadeFile(true, 12, 8);
    put32(f, 4 + 4 * 15, 0x20585858);  // the initial name's model code
    testing_support::writeFile(path, f);
    record.ChannelCount = 2;
    ASSERT_EQ(1, app.ReadDataFromFileC(path.c_str(), &record));
    EXPECT_EQ(8, record.ChannelCount);
    EXPECT_EQ(8, record.Ring[7][R / 2]);
}

// The device is a 52A and the file comes from a 71A. The refusal has to come before anything is
// stored, so TriggerX keeps 50 instead of 444 and the ring cell keeps 0x42 instead of the 1 that
// fills ring 0.
TEST_F(CaptureFile, AnotherModelIsRefusedWhileIdentified) {
    identify("Zelk-52A  ");
    std::vector<uint8_t> f = handMadeFile(true, 2, 2);
    put32(f, 4 + 4 * 15, 0x20413137);  // "Zelk-71A "
    put32(f, 4 + 4 * 10, 444);          // TriggerX in the file
    testing_support::writeFile(path, f);
    record.Ring[0][0] = 0x42;
    EXPECT_EQ(0, app.ReadDataFromFileC(path.c_str(), &record));
    EXPECT_EQ(50, record.TriggerX);
    EXPECT_EQ(0x42, record.Ring[0][0]);
    EXPECT_STREQ("Zelk-52A  ", record.DeviceName);
    EXPECT_EQ(0u, uint32_t(record.FileState) & 0x40000000u);
}

// identify() is not called here, so the name still has its initial model code and gives no ground
// for refusal. The file's four code characters then replace those in the name, and the text around
// them stays.
TEST_F(CaptureFile, ModelIsTakenWhileTheNameIsStillTheInitialOne) {
    std::vector<uint8_t> f = handMadeFile(true, 2, 2);
    put32(f, 4 + 4 * 15, 0x20413235);  // '5', '2', 'A', ' '
    testing_support::writeFile(path, f);
    ASSERT_EQ(1, app.ReadDataFromFileC(path.c_str(), &record));
    EXPECT_STREQ("Zelk-52A  ", record.DeviceName);
    EXPECT_EQ(0x40000000u, uint32_t(record.FileState) & 0x40000000u);
}

TEST_F(CaptureFile, OlderVersionLoadsWithoutTheNewerFields) {
    std::vector<uint8_t> f = handMadeFile(false, 2, 2);
    put32(f, 4 + 4 * 10, 321);   // TriggerX
    put32(f, 4 + 4 * 17, 3);     // FileDiagFlags is not read from an older file
    put32(f, 804, 20);           // TimeSizeAdj
    put32(f, 816, 0x55);         // DeviceInfo is not read either
    put32(f, 820, 0x99);
    put32(f, 904 + 5 * 36, 0x77);  // the sixth block is ChannelOffset in the older order
    f[1336] = 33;                  // TriggerLevel[0]
    testing_support::writeFile(path, f);
    // Presets for fields an older file does not carry. They differ from what the newer offsets
    // would yield, so a read by the wrong layout shows: DeviceInfo[0] would become 0x99 instead of
    // 0x11, and FileDiagFlags 3 instead of 0.
    record.FactorIndex[1] = 4;
    record.DeviceInfo[0] = 0x11;
    record.ChannelMean[2] = 0x22;
    record.FileDiagFlags = 0;
    record.FileLinkInfo.ActiveLink = 5;
    ASSERT_EQ(1, app.ReadDataFromFileC(path.c_str(), &record));
    EXPECT_EQ(0x40000000u, uint32_t(record.FileState) & 0x40000000u);
    EXPECT_EQ(321, record.TriggerX);
    EXPECT_EQ(20, record.TimeSizeAdj);
    EXPECT_EQ(0x77, record.ChannelOffset[0]);
    EXPECT_EQ(33, record.TriggerLevel[0]);
    EXPECT_EQ(2, record.Ring[1][0]);
    EXPECT_EQ(4, record.FactorIndex[1]);
    EXPECT_EQ(0x11, record.DeviceInfo[0]);
    EXPECT_EQ(0x22, record.ChannelMean[2]);
    EXPECT_EQ(0, record.FileDiagFlags);
    EXPECT_EQ(5, record.FileLinkInfo.ActiveLink);
}

TEST_F(CaptureFile, FailedChecksAndRefusedFilesLeaveTheRecordUntouched) {
    struct Case { const char* name; bool identified; int32_t expected; };
    // A failed read returns 0 with a device identified but 1 without one, although nothing is
    // loaded in either case. A caller therefore cannot tell from the result alone that a file was
    // loaded; bit 30 of FileState says so.
    const Case cases[] = {{"identified", true, 0}, {"not identified", false, 1}};
    // Needed for the write below to succeed; the loop at the end sets the flag again for each
    // case.
    identify("Zelk-52A  ");
    record.ChannelCount = 2;
    ASSERT_EQ(1, app.WriteDataToFileC(path.c_str()));
    std::vector<uint8_t> whole = testing_support::readFile(path);
    const std::vector<std::vector<uint8_t>> broken = {
        std::vector<uint8_t>(whole.begin(), whole.end() - 1),           // truncated: no end marker
        std::vector<uint8_t>(whole.begin(), whole.begin() + 1000),      // truncated inside the blocks
        [&] { auto b = whole; b[0] ^= 1; return b; }(),                 // wrong magic
        [&] { auto b = whole; b[b.size() - 1] = 0; return b; }(),       // wrong end marker
        [&] { auto b = whole; put32(b, 4, 0); return b; }(),            // no channel
    };
    struct File { std::string path, trace; };  // the trace line the read leaves
    std::vector<File> files;
    for (size_t i = 0; i < broken.size(); ++i) {
        const std::string name = dir.file("broken-" + std::to_string(i) + ".osc");
        testing_support::writeFile(name, broken[i]);
        // For broken content the trace holds just the path, while the two files refused for their
        // size or kind add the reason after it.
        files.push_back({name, name});
    }
    // A sound file with a byte beyond the largest capture (eight rings).
    const std::string oversize = dir.file("oversize.osc");
    ASSERT_EQ(0, std::rename(path.c_str(), oversize.c_str()));
    // Lengthening the file fills it with zeros up to 67110268 bytes, one more than the largest
    // capture. The good content was read into `whole` before the rename took it away from its
    // path.
    ASSERT_EQ(0, ::truncate(oversize.c_str(), off_t(1399 + 8 * R + 4 + 1)));
    files.push_back({oversize, oversize + ": longer than 67110267 bytes"});
    // A FIFO without a writer: a blocking open would wait for one for good.
    const std::string fifo = dir.file("fifo.osc");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    files.push_back({fifo, fifo + ": not a regular file but a FIFO"});
    for (const Case& c : cases) {
        for (const File& f : files) {
            SCOPED_TRACE(std::string(c.name) + " " + f.path);
            zelk::g_link.deviceIdentified = c.identified;
            // Set again before every read, so that a field changed by one file is not blamed on
            // the next. The values differ from those in the written file, which has 2 channels, so
            // even a partly applied header would show.
            record.TriggerX = 77;
            record.ChannelCount = 3;
            record.Ring[0][0] = 0x5A;
            record.TimeSizeAdj = 12;
            EXPECT_EQ(c.expected, app.ReadDataFromFileC(f.path.c_str(), &record));
            EXPECT_EQ(77, record.TriggerX);
            EXPECT_EQ(3, record.ChannelCount);
            EXPECT_EQ(0x5A, record.Ring[0][0]);
            EXPECT_EQ(12, record.TimeSizeAdj);
            EXPECT_EQ(0u, uint32_t(record.FileState) & 0x40000000u);
            EXPECT_EQ("ReadDataFromFileC: " + f.trace, std::string(record.TraceText[3]));
        }
    }
}

TEST_F(CaptureFile, RestoredIndexesCountsAndDivisorsAreKeptInRange) {
    std::vector<uint8_t> f = handMadeFile(true, 8, 8);
    put32(f, 4 + 4 * 3, 20);            // CurrentChannel
    put32(f, 4 + 4 * 4, uint32_t(-3));  // TriggerChannel
    put32(f, 4 + 4 * 8, 9);             // StreamChannel
    put32(f, 4 + 4 * 12, 13);           // DiffChannelA
    put32(f, 4 + 4 * 13, uint32_t(-1)); // DiffChannelB
    put32(f, 416, 5000);                // DeviceDipNumber
    put32(f, 804, 60);                  // TimeSizeAdj
    put32(f, 808, 255);                 // TimeSizeOnLock
    for (int c = 0; c < 9; ++c) {
        put32(f, 940 + 4 * size_t(c), uint32_t(-1));  // every channel shown
        put32(f, 1012 + 4 * size_t(c), 0);            // DipNumber
        put32(f, 1048 + 4 * size_t(c), c == 0 ? 0 : 50000);  // HeightExtent
        put32(f, 1084 + 4 * size_t(c), c == 0 ? uint32_t(-2) : 40);  // FactorIndex
    }
    // Eight rings lie before the end marker, so the read has to find it by the header's count of
    // 8, even though the device's 4 channels then limit what is kept.
    testing_support::writeFile(path, f);
    record.DeviceChannels = 4;
    ASSERT_EQ(1, app.ReadDataFromFileC(path.c_str(), &record));
    EXPECT_EQ(4, record.ChannelCount);
    // 20 is brought down to the last channel in use, 3, and -3 up to 0. The stream channel is
    // treated differently: 9 falls back to 0, not to the nearest valid channel.
    EXPECT_EQ(3, record.CurrentChannel);
    EXPECT_EQ(0, record.TriggerChannel);
    EXPECT_EQ(0, record.StreamChannel);
    // The results match keeping the low three bits: 13 is binary 1101 and gives 5, and -1 gives 7.
    // Both stay below 8 but may lie beyond the four channels in use.
    EXPECT_EQ(5, record.DiffChannelA);
    EXPECT_EQ(7, record.DiffChannelB);
    EXPECT_EQ(2047, record.DeviceDipNumber);
    EXPECT_EQ(52, record.TimeSizeAdj);
    EXPECT_EQ(52, record.TimeSizeOnLock);
    EXPECT_EQ(-1, record.ChannelShown[3]);
    // The file shows every channel, but those from the device's count of 4 upwards have to be
    // switched off.
    EXPECT_EQ(0, record.ChannelShown[4]);
    EXPECT_EQ(0, record.ChannelShown[7]);
    // Zero is raised to 1 here and in HeightExtent, because these fields serve as divisors.
    // HeightExtent also has an upper bound of 10000, and FactorIndex is held between 0 and 16.
    EXPECT_EQ(1, record.DipNumber[0]);
    EXPECT_EQ(1, record.HeightExtent[0]);
    EXPECT_EQ(10000, record.HeightExtent[5]);
    EXPECT_EQ(0, record.FactorIndex[0]);
    EXPECT_EQ(16, record.FactorIndex[5]);
}

TEST_F(CaptureFile, WritingWithoutAnIdentifiedDeviceLeavesTheOldFile) {
    testing_support::writeFile(path, {1, 2, 3});
    EXPECT_EQ(0, app.WriteDataToFileC(path.c_str()));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), testing_support::readFile(path));
    // Bit 29 alone: the write was marked as begun but ended before it touched the file, so bit 31
    // stays clear.
    EXPECT_EQ(0x20000000u, uint32_t(record.FileState) & 0xE0000000u);
}

TEST_F(CaptureFile, FailedWriteLeavesTheOldFileIntactAndNoPartialFile) {
    identify("Zelk-52A  ");
    testing_support::writeFile(path, {9, 8, 7});
    // Writes beyond 1 MiB fail with EFBIG, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. One MiB is
    // less than a single ring, so the samples cannot fit.
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const int32_t result = app.WriteDataToFileC(path.c_str());
    // Restored before any check, because the limit holds for the whole process and would reach
    // later tests. The result is kept in a variable for the same reason.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(0, result);
    EXPECT_EQ((std::vector<uint8_t>{9, 8, 7}), testing_support::readFile(path));
    // The listing catches a temporary file left beside the capture, which comparing the old
    // content would not reveal.
    EXPECT_EQ(std::vector<std::string>{"capture.osc"}, dir.files());
    EXPECT_EQ(0u, uint32_t(record.FileState) & 0x80000000u);
}
