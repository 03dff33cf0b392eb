// Frame builders and checkers against bytes worked out by hand from the frame tables.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "frames.h"
#include "identification.h"
#include "common/zelk_ident_mix.h"

using namespace zelk;
using namespace zelk::frames;

namespace {

// One request described twice: by the settings that go in and by the ten bytes that must come out.
// The settings pass through timeBaseByte and triggerWord or straight into the frame, and
// sealSerialRequest then completes byte 8.
struct SerialCase {
    const char* name;
    uint8_t timeSizeAdj;
    int32_t acqMode;
    int32_t preTrigger;
    int32_t channel;
    // A whole byte, of which bit 0 alone reaches the trigger word: 255 gives a set edge bit, 0xFE
    // a clear one.
    uint8_t edge;
    int32_t enable;
    uint8_t level, height, offset, settingsChannel, mask;
    // Byte 8 carries the settings channel in its low nibble and the check in its high nibble. In
    // the first row x = 0x80, so the nibble is 8^0 = 8 and the byte 0x80; in the second x = 0x9A,
    // so 9^10 = 3 over channel 5 gives 0x35.
    std::array<uint8_t, 10> expected;
};

// Worked by hand: x = XOR of bytes 1..9 with byte 8's high nibble 0; nibble = (x>>4)^(x&15).
const SerialCase kSerialCases[] = {
    {"initial settings", 32, 1, 100, 0, 255, 0, 151, 100, 125, 0, 0x03,
     {0xFF, 0x09, 0x20, 0x64, 0x40, 0x97, 0x64, 0x7D, 0x80, 0x03}},
    {"block family, capped time base, trigger on ch3", 45, 2, 2100, 3, 0xFE, 1, 0x10, 0x05, 0xC8, 5, 0x81,
     {0xFF, 0x09, 0x66, 0x34, 0x98, 0x10, 0x05, 0xC8, 0x35, 0x81}},
};

}  // namespace

TEST(SerialRequest, BytesEqualHandWorkedFrames) {
    for (const SerialCase& c : kSerialCases) {
        SCOPED_TRACE(c.name);
        uint8_t f[10] = {0xFF, 0x09};
        f[2] = timeBaseByte(c.timeSizeAdj, c.acqMode);
        const uint16_t w = triggerWord(c.preTrigger, c.channel, c.edge, c.enable);
        // The word travels low byte first: 0x4064 becomes 0x64, 0x40.
        f[3] = uint8_t(w);
        f[4] = uint8_t(w >> 8);
        f[5] = c.level;
        f[6] = c.height;
        f[7] = c.offset;
        f[8] = c.settingsChannel | 0xF0;  // a stale nibble must not leak into the check
        f[9] = c.mask;
        // Sealing comes last because the check covers bytes 1 to 9, so a byte changed afterwards
        // would no longer match it.
        sealSerialRequest(f);
        EXPECT_EQ(0, std::memcmp(f, c.expected.data(), 10));
    }
}

// The low six bits are taken before the cap at 38: 52 stays 52 and is capped to 0x26, while 69
// wraps to 5 and passes under the cap. Bit 6 is clear for acquisition mode 1 and set for the modes
// 0 and 2 tried here.
TEST(SerialRequest, TimeBaseByte) {
    struct Case { uint8_t adj; int32_t acq; uint8_t expected; };
    const Case cases[] = {
        {32, 1, 0x20}, {37, 1, 0x25}, {38, 1, 0x26}, {40, 1, 0x26}, {52, 1, 0x26},
        {40, 2, 0x66}, {37, 2, 0x65}, {0, 0, 0x40}, {69, 1, 0x05} /* 69 AND 0x3F = 5 */,
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, timeBaseByte(c.adj, c.acq)) << int(c.adj) << "/" << c.acq;
}

// Layout checked: bits 0-10 P, 11-13 channel, 14 edge, 15 enable. For the last row, 5 + (2<<11) +
// 0x4000 + 0x8000 = 0xD005.
TEST(SerialRequest, TriggerWordBits) {
    struct Case { int32_t p, ch; uint8_t edge; int32_t en; uint16_t expected; };
    const Case cases[] = {
        {100, 0, 1, 0, 0x4064},
        {0x7FF, 7, 0, 1, 0xBFFF},
        {0x800, 0, 0, 0, 0x0000},     // P is cut to 11 bits
        {-1, 9, 2, 2, 0x0FFF},        // channel AND 7, only bit 0 of edge and enable
        {5, 2, 0xFF, -1, 0xD005},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, triggerWord(c.p, c.ch, c.edge, c.en)) << c.p;
}

TEST(SerialRequest, ChannelMaskCountsShownBitOfChannelsInUse) {
    // Just the lowest bit of an entry counts, so -1, 1 and 3 are shown while 0 and 2 are not.
    // Entries 0, 2, 4 and 7 are odd, which gives 0x95.
    const int32_t shown[9] = {-1, 0, 1, 2, 3, 0, 0, -1, -1};
    EXPECT_EQ(0x95, channelMaskOf(shown, 8));
    EXPECT_EQ(0x05, channelMaskOf(shown, 3));
    EXPECT_EQ(0x95, channelMaskOf(shown, 12));  // never more than 8 channels
    EXPECT_EQ(0x00, channelMaskOf(shown, 0));
}

// Byte 1 mixes the trigger flag (bit 7), the check nibble (bits 3-6) and the top of D (bits 0-2);
// AND 0x87 removes the nibble before the XOR. The XOR also takes in a constant 7. First row:
// 0x40^0x86^0x64^0x40^0x00^0x03^7 = 0xE6, and 0xE^6 = 8, the nibble held in 0xC6.
TEST(StatusReply, CheckUsesR2And0x87) {
    struct Case { const char* name; std::array<uint8_t, 6> body; bool valid; };
    const Case cases[] = {
        {"D=1600, trigger flag, offset 100, stream ch 2", {0x40, 0xC6, 0x64, 0x40, 0x00, 0x03}, true},
        {"same without trigger flag", {0x40, 0x06, 0x64, 0x40, 0x00, 0x03}, true},
        {"trigger flag flipped, nibble kept", {0x40, 0x46, 0x64, 0x40, 0x00, 0x03}, false},
        {"wrong nibble", {0x40, 0xCE, 0x64, 0x40, 0x00, 0x03}, false},
        {"mask byte changed", {0x40, 0xC6, 0x64, 0x40, 0x00, 0x07}, false},
        {"all zero: x = 7, nibble 7", {0x00, 0x38, 0x00, 0x00, 0x00, 0x00}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.valid, statusReplyValid(c.body.data())) << c.name;
}

TEST(StatusReply, Decode) {
    // D is 0x40 plus the low three bits of 0xC6 as its high part, 0x640 = 1600. Bit 12 of T is set
    // on purpose: it must spill neither into the 12-bit offset nor into the channel in bits 13-15.
    const uint8_t body[6] = {0x40, 0xC6, 0x64, 0x5F, 0x21, 0x03};  // T = 0x5F64: offset 0xF64, ch 2, bit 12 set
    const DeviceStatus s = decodeStatusReply(body);
    EXPECT_EQ(1600, s.samplesPerScreen);
    EXPECT_TRUE(s.triggerFlag);
    EXPECT_EQ(0xF64u, s.triggerOffset);
    EXPECT_EQ(2, s.streamChannel);
    EXPECT_EQ(0x21, s.levelScaleMask);
    EXPECT_EQ(0x03, s.streamMask);
}

TEST(DataBlock, ChecksumMaskedWith0x7F7F) {
    // FF 05 00 01 03 00 10 20 30: one channel, N = 3 -> S = 0x104 + 0+1+3+0 + 0x60 = 0x168.
    const uint8_t block[] = {0xFF, 0x05, 0x00, 0x01, 0x03, 0x00, 0x10, 0x20, 0x30};
    // The start value 0x104 already accounts for the two leading bytes, 0xFF + 0x05, so the loop
    // begins at index 2.
    uint32_t sum = kBlockSumStart;
    for (size_t i = 2; i < sizeof block; ++i) sum += block[i];
    EXPECT_EQ(0x168u, sum);
    EXPECT_TRUE(blockChecksumValid(sum, 0x68, 0x01));
    EXPECT_FALSE(blockChecksumValid(sum, 0x69, 0x01));
    EXPECT_TRUE(blockChecksumValid(0x8180, 0x00, 0x01));   // bits 7 and 15 of S are masked away
    EXPECT_FALSE(blockChecksumValid(0x8180, 0x80, 0x81));  // the check bytes carry 7 bits each
    EXPECT_EQ(3u, blockSamplesPerChannel(0x03, 0x00));
    // The count is split into 7-bit parts: 0x40 + (0x0C << 7) = 64 + 1536 = 1600.
    EXPECT_EQ(1600u, blockSamplesPerChannel(0x40, 0x0C));
    EXPECT_EQ(1600u, blockSamplesPerChannel(0xC0, 0xFC));  // unused high bits ignored
}

TEST(PacketRequest, CheckByteIsSumOfBytes2To14) {
    // The bytes from index 2 add up to 0x254, of which the low eight bits, 0x54, are kept.
    const uint8_t f[16] = {0xFF, 0x0F, 0x20, 0x97, 0x64, 0x40, 0x64, 0x7D, 0x08, 0x03, 0x0D, 0, 0, 0, 0, 0};
    EXPECT_EQ(0x54, packetCheckByte(f));
    uint8_t g[16] = {0xFF, 0x0F};
    for (int i = 2; i <= 14; ++i) g[i] = 0xFF;
    g[15] = 0x77;  // byte 15 itself is not summed
    // The sum is 3315 = 0xCF3, so this row also proves that the carry is dropped, leaving 0xF3.
    EXPECT_EQ(uint8_t(13 * 0xFF), packetCheckByte(g));
}

// The length has seven bits in each of the first two bytes, low part first: 5 + 3 * 128 = 389.
// Setting bit 7 of either byte must change nothing. The checksum follows in bytes 2 and 3, also
// low byte first.
TEST(PacketHeader, RunLengthAndChecksum) {
    uint8_t h[14] = {0x05, 0x03, 0x2B, 0x1A};
    EXPECT_EQ(389u, runLengthOf(h));
    h[0] = 0x85;
    h[1] = 0x83;
    EXPECT_EQ(389u, runLengthOf(h));
    EXPECT_TRUE(runChecksumValid(0x1A2B, h));
    EXPECT_TRUE(runChecksumValid(0x9AAB, h));  // both sides AND 0x7F7F
    h[2] = 0xAB;
    h[3] = 0x9A;
    EXPECT_TRUE(runChecksumValid(0x1A2B, h));
    h[2] = 0x2C;
    EXPECT_FALSE(runChecksumValid(0x1A2B, h));
}

TEST(StatusRecord, CheckAndFields) {
    // A = 0x60C88C80: D 1600 (bits 1-11), flag (15), offset 100 (17-27), stream ch 3 (29-31).
    // B = level mask 1 (bits 1-8), stream mask 3 (10-17), check XOR of bytes 0-6 AND 0x7F = 0x2A.
    struct Case { std::array<uint8_t, 8> rec; bool valid; };
    // The last row flips bit 0 of byte 0, which lies outside the fields listed above yet still
    // enters the XOR, so the record must be rejected.
    const Case cases[] = {
        {{0x80, 0x8C, 0xC8, 0x60, 0x02, 0x0C, 0x00, 0x2A}, true},
        {{0x80, 0x8C, 0xC8, 0x60, 0x02, 0x0C, 0x00, 0xAA}, true},  // B bit 31 is not interpreted
        {{0x80, 0x8C, 0xC8, 0x60, 0x02, 0x0C, 0x00, 0x2B}, false},
        {{0x81, 0x8C, 0xC8, 0x60, 0x02, 0x0C, 0x00, 0x2A}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.valid, statusRecordValid(c.rec.data()));
    const DeviceStatus s = decodeStatusRecord(cases[0].rec.data());
    EXPECT_EQ(1600, s.samplesPerScreen);
    EXPECT_TRUE(s.triggerFlag);
    EXPECT_EQ(100u, s.triggerOffset);
    EXPECT_EQ(3, s.streamChannel);
    EXPECT_EQ(1, s.levelScaleMask);
    EXPECT_EQ(3, s.streamMask);
}

TEST(Identification, RequestReplacesFFChallengeBytes) {
    // The challenge goes out low byte first, and each 0xFF in it becomes 0xEF, so the leading byte
    // is the one 0xFF left in this request.
    const auto r = buildIdentRequest(0x12FF34FF);
    const std::array<uint8_t, 6> expected = {0xFF, 0x05, 0xEF, 0x34, 0xEF, 0x12};
    EXPECT_EQ(expected, r);
}

TEST(Identification, ModelFieldsOfAReply) {
    // Model code 0x24: name[5] = '1' + 4 = '5', name[6] = '0' + 2 = '2'; letter 'A'.
    struct Case { uint8_t suffix; const char* name; };
    // A suffix of zero must leave the trailing space in the name; writing the zero itself would
    // end the string one character early.
    const Case cases[] = {{0x00, "Zelk-52A  "}, {'B', "Zelk-52A B"}};
    for (const Case& c : cases) {
        // A fresh zeroed record for each case keeps the fields set by one reply from satisfying
        // the checks of the next.
        T_ssDrives_* r = new T_ssDrives_{};
        std::memcpy(r->DeviceName, "Zelk-XXX  ", 11);
        // The body begins after two leading bytes, hence reply + 2 below. Its first four bytes are
        // the answer, low byte first.
        const uint8_t reply[12] = {0xFF, 0x0B, 1, 2, 3, 4, 0x24, 'A', 0x64, c.suffix, 0x03, 0x09};
        EXPECT_EQ(0x04030201u, bodyAnswer(reply + 2));
        applyModelFields(*r, reply + 2);
        EXPECT_STREQ(c.name, r->DeviceName);
        EXPECT_EQ(0x64, r->VoltsSpec);
        EXPECT_EQ(1, r->ValueBoxOn);
        EXPECT_EQ(1, r->FixedRange);
        EXPECT_EQ(10, r->DisplayVoltageMultiple);
        delete r;
    }
}

TEST(Identification, ChallengeRedrawnWhileAnAnswerHoldsFF) {
    // Find a challenge whose stream answer holds a 0xFF byte; the drawing must skip it.
    uint32_t bad = 0;
    // The counter wraps to 0 after the last 32-bit value, which ends the search; bad then stays 0
    // and the assertion below stops the test.
    for (uint32_t c = 1; c != 0; ++c) {
        // A challenge with a 0xFF byte would be altered before its answers are computed, so the
        // answer tested here would belong to another value.
        if (hasFFByte(c)) continue;
        if (hasFFByte(zelk_ident::mix(c, zelk_ident::Variant::Stream))) {
            bad = c;
            break;
        }
    }
    ASSERT_NE(0u, bad);
    const uint32_t good = 0x01020304;
    // Both answers to the second draw must be free of 0xFF, or it would be redrawn too and the
    // list would run out.
    ASSERT_FALSE(hasFFByte(zelk_ident::mix(good, zelk_ident::Variant::Stream)));
    ASSERT_FALSE(hasFFByte(zelk_ident::mix(good, zelk_ident::Variant::Block)));
    std::vector<uint32_t> draws = {bad, good};
    size_t next = 0;
    // at() throws on a third draw, so drawing too often fails the test instead of reading past the
    // list.
    const IdentChallenge c = makeChallenge([&] { return draws.at(next++); });
    EXPECT_EQ(2u, next);
    EXPECT_EQ(good, c.challenge);
    EXPECT_EQ(zelk_ident::mix(good, zelk_ident::Variant::Stream), c.expectedStream);
    EXPECT_EQ(zelk_ident::mix(good, zelk_ident::Variant::Block), c.expectedBlock);
    const std::array<uint8_t, 6> request = {0xFF, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(request, c.request);
}

TEST(Identification, AnswersAreComputedOnTheSanitisedChallenge) {
    // The modulo below hands out this same value on each draw, so the expected result can come
    // from no other challenge.
    std::vector<uint32_t> draws = {0x00FF0000};
    size_t next = 0;
    const IdentChallenge c = makeChallenge([&] { return draws.at(next++ % draws.size()); });
    EXPECT_EQ(0x00EF0000u, c.challenge);
    EXPECT_EQ(zelk_ident::mix(0x00EF0000u, zelk_ident::Variant::Stream), c.expectedStream);
}

// The length is TriggerX * DipNumber[0] / (ScreenRight - ScreenLeft): 50 * 1600 / 800 = 100. A
// zero width must yield 0 rather than reach the division.
TEST(PreTrigger, LengthTruncatesTowardZero) {
    T_ssDrives_* r = new T_ssDrives_{};
    struct Case { int32_t left, right, x, dip, expected; };
    const Case cases[] = {
        {0, 800, 50, 1600, 100},     // the initial values
        {0, 800, 0, 1600, 0},
        {0, 800, 1, 1599, 1},        // 1599 / 800 = 1.99 -> 1
        {0, 800, -1, 1599, -1},      // -1.99 -> -1, not -2
        {100, 100, 50, 1600, 0},     // no screen width
    };
    for (const Case& c : cases) {
        r->ScreenLeft = c.left;
        r->ScreenRight = c.right;
        r->TriggerX = c.x;
        r->DipNumber[0] = c.dip;
        EXPECT_EQ(c.expected, preTriggerLength(*r)) << c.x << " " << c.dip;
    }
    delete r;
}
