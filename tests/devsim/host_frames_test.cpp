// Checkers of the host's frames and the push parser, against hand-worked bytes.

#include "devsim/host_frame_parser.h"
#include "devsim/host_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using devsim::HostFrame;

// tb 24, W = 0064 (P 100), level 97, volts 64, offset 7D, s 0, mask 03:
// x = 09^18^64^00^97^64^7D^00^03 = F8 -> nibble F^8 = 7 -> byte 8 = 70.
const std::vector<uint8_t> kPlainRequest = {0xFF, 0x09, 0x18, 0x64, 0x00, 0x97, 0x64, 0x7D, 0x70, 0x03};
// tb 26 with bit 6, W = 0064 | 2<<11 | rising | enabled = D064, level 80, volts 32, offset 64,
// s 5, mask 25: x = 09^5A^64^D0^80^32^64^05^25 = 11 -> nibble 0 -> byte 8 = 05.
const std::vector<uint8_t> kTriggerRequest = {0xFF, 0x09, 0x5A, 0x64, 0xD0, 0x80, 0x32, 0x64, 0x05, 0x25};
// Level FF inside the body: x = F8 ^ 97 ^ FF = 90 -> nibble 9 -> byte 8 = 90.
const std::vector<uint8_t> kLevelFFRequest = {0xFF, 0x09, 0x18, 0x64, 0x00, 0xFF, 0x64, 0x7D, 0x90, 0x03};
// Packet request: bytes 2-14 sum to 18+97+64+00+64+7D+08+03+0D = 524 -> 0C.
const std::vector<uint8_t> kPacketRequest = {0xFF, 0x0F, 0x18, 0x97, 0x64, 0x00, 0x64, 0x7D,
                                             0x08, 0x03, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x0C};
// There is no check byte here: the four bytes after the type are the challenge, low byte first, so
// 11 22 33 44 reads as 0x44332211.
const std::vector<uint8_t> kIdent = {0xFF, 0x05, 0x11, 0x22, 0x33, 0x44};
// Register commands: check = 04 ^ reg ^ value.
const std::vector<uint8_t> kRegister = {0xFF, 0x04, 0x00, 0x19, 0x1D};

TEST(HostFrames, SerialRequestsDecodeWithTheirCheckNibble) {
    // The parser gets a pointer and no length, so the caller must have all ten bytes of the frame
    // in memory.
    auto plain = devsim::parseSerialRequest(kPlainRequest.data());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->settings.timebase, 24);
    EXPECT_FALSE(plain->settings.notStreamMode);
    EXPECT_EQ(plain->settings.preTrigger, 100);
    EXPECT_EQ(plain->settings.triggerChannel, 0);
    EXPECT_FALSE(plain->settings.triggerEnabled);
    EXPECT_EQ(plain->settings.triggerLevel, 0x97);
    EXPECT_EQ(plain->settings.volts, 100);
    EXPECT_EQ(plain->settings.offset, 125);
    EXPECT_EQ(plain->settings.channelMask, 0x03);

    // Byte 2 is 5A = 40 | 1A: bit 6 sets notStreamMode and the rest is timebase 26. In W = D064
    // bit 15 is enabled, bit 14 rising, bits 11-13 hold channel 2 and the low 11 bits the
    // pre-trigger count. Byte 8 shares its space: check nibble 0 above, settings channel 5 below.
    auto trig = devsim::parseSerialRequest(kTriggerRequest.data());
    ASSERT_TRUE(trig);
    EXPECT_EQ(trig->settings.timebase, 26);
    EXPECT_TRUE(trig->settings.notStreamMode);
    EXPECT_EQ(trig->settings.triggerChannel, 2);
    EXPECT_TRUE(trig->settings.risingEdge);
    EXPECT_TRUE(trig->settings.triggerEnabled);
    EXPECT_EQ(trig->settings.settingsChannel, 5);
    EXPECT_EQ(trig->settings.channelMask, 0x25);

    // FF is a legal level, so a serial request must not be refused for an FF in its body, unlike
    // the identification request.
    EXPECT_TRUE(devsim::parseSerialRequest(kLevelFFRequest.data()));
}

TEST(HostFrames, EveryWrongNibbleAndHeaderIsRejected) {
    // The XOR takes byte 8's high nibble as 0, so the wanted nibble stays 7 whatever is stored
    // there, and one of the sixteen values passes.
    for (int nibble = 0; nibble < 16; ++nibble) {
        std::vector<uint8_t> f = kPlainRequest;
        f[8] = static_cast<uint8_t>((f[8] & 0x0F) | (nibble << 4));
        EXPECT_EQ(devsim::parseSerialRequest(f.data()).has_value(), nibble == 7) << nibble;
    }
    std::vector<uint8_t> f = kPlainRequest;
    f[9] ^= 0x01;  // one bit of the mask
    EXPECT_FALSE(devsim::parseSerialRequest(f.data()));
    // Start again from the good frame: clearing bit 0 of both the mask and byte 1 would cancel out
    // in the XOR, giving x = F8 and the valid nibble 7 again.
    f = kPlainRequest;
    f[1] = 0x08;
    EXPECT_FALSE(devsim::parseSerialRequest(f.data()));
}

TEST(HostFrames, PacketRequestDecodesAndChecksItsSum) {
    // The level comes before W here, and byte 8 packs two fields: 08 is channel 0 in the low three
    // bits and link kind 1 from bit 3 up.
    auto r = devsim::parsePacketRequest(kPacketRequest.data());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->settings.timebase, 24);
    EXPECT_EQ(r->settings.triggerLevel, 0x97);
    EXPECT_EQ(r->settings.preTrigger, 100);
    EXPECT_EQ(r->settings.settingsChannel, 0);
    EXPECT_EQ(r->linkKind, 1);
    EXPECT_EQ(r->settings.channelMask, 0x03);
    EXPECT_EQ(r->transferMode, 13);
    // Flipping bit 4 moves a byte by 16, which cannot vanish modulo 256: byte 2 going from 18 to
    // 08 makes the sum FC against the stored 0C. The zero bytes 11-14 are covered too, and i = 15
    // damages the stored sum itself.
    for (size_t i = 2; i < 16; ++i) {
        std::vector<uint8_t> f = kPacketRequest;
        f[i] ^= 0x10;
        EXPECT_FALSE(devsim::parsePacketRequest(f.data())) << "byte " << i;
    }
}

TEST(HostFrames, IdentificationRequestAndRegisterCommand) {
    EXPECT_EQ(devsim::parseIdentRequest(kIdent.data()), 0x44332211u);
    std::vector<uint8_t> ff = kIdent;
    ff[3] = 0xFF;  // the host replaces FF challenge bytes; a device takes FF as a new frame
    EXPECT_FALSE(devsim::parseIdentRequest(ff.data()));
    auto reg = devsim::parseRegisterCommand(kRegister.data());
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->reg, 0x00);
    EXPECT_EQ(reg->value, 0x19);
    // 04 ^ 04 ^ 00 = 00, so a zero check byte is right here, while the bad frame below needs 1D.
    const uint8_t second[] = {0xFF, 0x04, 0x04, 0x00, 0x00};
    EXPECT_TRUE(devsim::parseRegisterCommand(second));
    const uint8_t bad[] = {0xFF, 0x04, 0x00, 0x19, 0x00};
    EXPECT_FALSE(devsim::parseRegisterCommand(bad));
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<HostFrame::Kind> kindsOf(const std::vector<HostFrame>& frames) {
    std::vector<HostFrame::Kind> k;
    for (const auto& f : frames) k.push_back(f.kind);
    return k;
}

TEST(HostFrameParser, FindsEveryFrameWholeAndSplitAtEveryByte) {
    const std::vector<uint8_t> stream =
        concat({{0x00, 0x13}, kIdent, kPlainRequest, kLevelFFRequest, kPacketRequest, kRegister, kTriggerRequest});
    const std::vector<HostFrame::Kind> expected = {HostFrame::Kind::Ident,  HostFrame::Kind::Serial,
                                                   HostFrame::Kind::Serial, HostFrame::Kind::Packet,
                                                   HostFrame::Kind::Register, HostFrame::Kind::Serial};
    // Both ends are included, so one of the two feeds is empty at split 0 and at the full size.
    // Split 9 leaves a lone FF at the end of the first piece, which the parser must hold until the
    // type byte arrives.
    for (size_t split = 0; split <= stream.size(); ++split) {
        // A new parser for each split keeps the counters below from adding up across rounds.
        devsim::HostFrameParser parser;
        std::vector<HostFrame> frames;
        auto sink = [&](const HostFrame& f) { frames.push_back(f); };
        parser.feed(stream.data(), split, sink);
        parser.feed(stream.data() + split, stream.size() - split, sink);
        // ASSERT rather than EXPECT, because the lines below index frames[0] and frames[2].
        ASSERT_EQ(kindsOf(frames), expected) << "split at " << split;
        EXPECT_EQ(frames[0].challenge, 0x44332211u);
        EXPECT_EQ(frames[2].serial.settings.triggerLevel, 0xFF);
        // The two strays are the leading 00 13; the FF level inside the third frame must count
        // neither as a stray nor as a new start.
        EXPECT_EQ(parser.strayBytes(), 2u);
        EXPECT_EQ(parser.rejectedFrames(), 0u);
    }
}

TEST(HostFrameParser, AFrameCutShortDoesNotTakeTheNextOneDown) {
    // The first request lost its last four bytes; the identification request right after
    // it is swallowed as the rest of the cut frame, whose check then fails.
    const std::vector<uint8_t> cut(kPlainRequest.begin(), kPlainRequest.end() - 4);
    // The ten bytes tested first are FF 09 18 64 00 97 FF 05 11 22: x = 3B, nibble 3^B = 8, but
    // byte 8 holds 1.
    const std::vector<uint8_t> stream = concat({cut, kIdent, kPlainRequest});
    devsim::HostFrameParser parser;
    std::vector<HostFrame> frames;
    // Fed one byte at a time, the parser cannot go back to the caller's buffer. To report the
    // identification request it must itself have kept the FF 05 11 22 taken into the rejected
    // frame and search them again.
    for (uint8_t b : stream) parser.feed(&b, 1, [&](const HostFrame& f) { frames.push_back(f); });
    EXPECT_EQ(kindsOf(frames), (std::vector<HostFrame::Kind>{HostFrame::Kind::Ident, HostFrame::Kind::Serial}));
    EXPECT_EQ(parser.rejectedFrames(), 1u);
}

}  // namespace
