// Device frames against bytes worked out by hand from the frame tables.

#include "devsim/device_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using devsim::StatusFields;

std::vector<uint8_t> bytes(const uint8_t* p, size_t n) { return std::vector<uint8_t>(p, p + n); }

struct StatusCase {
    const char* name;
    StatusFields fields;
    std::vector<uint8_t> reply;   // FF 07 R1 R2 T0 T1 R5 R6
    std::vector<uint8_t> record;  // A0-A3 B0-B3
};

// Reply check: x = 07 ^ R1 ^ (R2 & 87) ^ T0 ^ T1 ^ R5 ^ R6, nibble = x>>4 ^ x&15 into R2 bits 3-6.
//  1: x = 07^40^06^00^20^00^03 = 62, nibble 6^2 = 4, R2 = 06 | 20 = 26.
//  2: T = 5DC | 2<<13 = 45DC; x = 07^40^86^DC^45^01^07 = 5E, nibble 5^E = B, R2 = 86 | 58 = DE.
// Record: A = D<<1 | flag<<15 | offset<<17 | ch<<29, B = lsm<<1 | mask<<10, check = XOR bytes 0-6 & 7F.
//  1: A = 20000C80, B = 00000C00, check 80^0C^00^20^00^0C^00 = A0 -> 20.
//  2: A = 80000000 | 0BB80000 | 8000 | 0C80 = 8BB88C80 (ch 4), B = 102 | 3C000 = 3C102,
//     check 80^8C^B8^8B^02^C1^03 = FF -> 7F.
const StatusCase kStatusCases[] = {
    {"real time, stream channel 1", {1600, false, 0, 1, 0x00, 0x03},
     {0xFF, 0x07, 0x40, 0x26, 0x00, 0x20, 0x00, 0x03},
     {0x80, 0x0C, 0x00, 0x20, 0x00, 0x0C, 0x00, 0x20}},
    {"trigger flag and offset 1500", {1600, true, 1500, 2, 0x01, 0x07},
     {0xFF, 0x07, 0x40, 0xDE, 0xDC, 0x45, 0x01, 0x07},
     {}},
    {"record: flag, offset 1500, channel 4, masks", {1600, true, 1500, 4, 0x81, 0xF0},
     {},
     {0x80, 0x8C, 0xB8, 0x8B, 0x02, 0xC1, 0x03, 0x7F}},
};

TEST(DeviceFrames, StatusReplyAndRecordMatchHandWorkedBytes) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.name);
        if (!c.reply.empty()) {
            uint8_t out[devsim::kStatusReplySize];
            devsim::buildStatusReply(c.fields, out);
            EXPECT_EQ(bytes(out, sizeof out), c.reply);
        }
        if (!c.record.empty()) {
            uint8_t out[devsim::kStatusRecordSize];
            devsim::buildStatusRecord(c.fields, out);
            EXPECT_EQ(bytes(out, sizeof out), c.record);
        }
    }
}

TEST(DeviceFrames, StatusFieldsBeyondTheirWidthAreCut) {
    // D has 11 bits, the reply's offset 12 and the record's 11: 0xFFFF must not spill into
    // the flag, the check or the stream channel.
    const StatusFields f{0xFFFF, false, 0xFFFF, 0, 0, 0};
    uint8_t reply[8];
    devsim::buildStatusReply(f, reply);
    EXPECT_EQ(reply[3] & 0x80, 0);
    EXPECT_EQ(reply[5] >> 5, 0);
    uint8_t record[8];
    devsim::buildStatusRecord(f, record);
    EXPECT_EQ(record[1] & 0x80, 0);  // A bit 15, the flag
    EXPECT_EQ(record[3] >> 5, 0);    // A bits 29-31, the stream channel
    for (uint8_t b : record) EXPECT_NE(b, 0xFF);
}

TEST(DeviceFrames, DataBlockChecksumMatchesHandWorkedBytes) {
    // S = 104 + 00 + 02 + 03 + 00 + (7D+C8+82+C8+86+32 = 839) = 1104 = 0x450 -> C0 50, C1 04.
    const uint8_t samples[] = {0x7D, 0xC8, 0x82, 0xC8, 0x86, 0x32};
    uint8_t out[64];
    ASSERT_EQ(devsim::buildDataBlock(0x00, 2, 3, samples, out, sizeof out), 14u);
    EXPECT_EQ(bytes(out, 14),
              (std::vector<uint8_t>{0xFF, 0x05, 0x00, 0x02, 0x03, 0x00, 0x7D, 0xC8, 0x82, 0xC8, 0x86, 0x32, 0x50, 0x04}));
}

TEST(DeviceFrames, FullDataBlockSplitsTheCountAndMasksTheChecksum) {
    // N = 1600 = 12 * 128 + 64: H2 = 40, H3 = 0C. S = 104 + 01 + 40 + 0C + 1600 * FE = 406737
    // = 0x634D1; AND 7F7F = 0x3451 -> C0 51, C1 34.
    std::vector<uint8_t> samples(1600, 0xFE);
    std::vector<uint8_t> out(1608);
    ASSERT_EQ(devsim::buildDataBlock(0x00, 1, 1600, samples.data(), out.data(), out.size()), 1608u);
    EXPECT_EQ(out[4], 0x40);
    EXPECT_EQ(out[5], 0x0C);
    EXPECT_EQ(out[1606], 0x51);
    EXPECT_EQ(out[1607], 0x34);
}

TEST(DeviceFrames, DataBlockRefusesWhatTheHostWouldDrop) {
    std::vector<uint8_t> samples(9 * 1601);
    std::vector<uint8_t> out(20000);
    EXPECT_EQ(devsim::buildDataBlock(0, 9, 1, samples.data(), out.data(), out.size()), 0u);
    EXPECT_EQ(devsim::buildDataBlock(0, 1, 1601, samples.data(), out.data(), out.size()), 0u);
    EXPECT_EQ(devsim::buildDataBlock(0, 2, 3, samples.data(), out.data(), 13), 0u);  // one byte short
}

TEST(DeviceFrames, PacketHeaderCarriesRunCountChecksumAndRecord) {
    // Run 7D C8 82 C8: 4 bytes, sum 655 = 0x28F -> 0F 02. Record as in the first status case.
    const uint8_t run[] = {0x7D, 0xC8, 0x82, 0xC8};
    EXPECT_EQ(devsim::runChecksum(run, 4), 0x020F);
    uint8_t out[devsim::kPacketHeaderSize];
    devsim::buildPacketHeader(4, devsim::runChecksum(run, 4), StatusFields{1600, false, 0, 1, 0, 0x03}, out);
    EXPECT_EQ(bytes(out, sizeof out), (std::vector<uint8_t>{0xFF, 0x02, 0x04, 0x00, 0x0F, 0x02, 0x00, 0x00, 0x80, 0x0C,
                                                            0x00, 0x20, 0x00, 0x0C, 0x00, 0x20}));
}

TEST(DeviceFrames, PacketHeaderSplitsLongRunCountsIntoSevenBitBytes) {
    // 12900 = 100 * 128 + 100: 64 64. A run of 200 bytes of FE sums to 50800 = 0xC670 -> 70 46.
    uint8_t out[devsim::kPacketHeaderSize];
    devsim::buildPacketHeader(12900, 0, StatusFields{}, out);
    EXPECT_EQ(out[2], 0x64);
    EXPECT_EQ(out[3], 0x64);
    std::vector<uint8_t> run(200, 0xFE);
    EXPECT_EQ(devsim::runChecksum(run.data(), run.size()), 0x4670);
}

TEST(DeviceFrames, IdentificationRepliesCarryAnswerAndModelFields) {
    // Zelk-52A: code 0x24 ('1' + 4 = '5', '0' + 2 = '2'), letter 'A', W 0x64, no suffix.
    const devsim::IdentFields f{0x5A39DE8A, 0x24, 'A', 0x64, 0x00, 0x00, 0x00, {0x10, 0x02, 0x00, 0x00}};
    uint8_t plain[devsim::kIdentReplySize];
    devsim::buildIdentReply(f, plain);
    EXPECT_EQ(bytes(plain, sizeof plain),
              (std::vector<uint8_t>{0xFF, 0x0B, 0x8A, 0xDE, 0x39, 0x5A, 0x24, 0x41, 0x64, 0x00, 0x00, 0x00}));
    uint8_t extended[devsim::kExtendedIdentReplySize];
    devsim::buildExtendedIdentReply(f, extended);
    EXPECT_EQ(bytes(extended, sizeof extended),
              (std::vector<uint8_t>{0xFF, 0x0F, 0x8A, 0xDE, 0x39, 0x5A, 0x24, 0x41, 0x64, 0x00, 0x00, 0x00, 0x10, 0x02,
                                    0x00, 0x00}));
}

}  // namespace
