/*
 * Converts between raw frame bytes and plain values with shifts, masks and check sums, keeping no
 * state between calls. Request helpers pack fields and seal the bytes in place. Status replies and
 * status records each have a validity test and a decoder that does not repeat it, so the test
 * belongs first. Buffer lengths are not checked: the caller must supply the full frame or body.
 */
#include "frames.h"

namespace zelk::frames {

namespace {
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

uint32_t sanitiseChallenge(uint32_t challenge) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t b = (challenge >> (8 * i)) & 0xFF;
        // 0xFF is reserved for the start of a frame, so 0x12FF34FF goes out as 0x12EF34EF.
        out |= (b == 0xFF ? 0xEFu : b) << (8 * i);
    }
    return out;
}

bool hasFFByte(uint32_t value) {
    for (int i = 0; i < 4; ++i)
        if (((value >> (8 * i)) & 0xFF) == 0xFF) return true;
    return false;
}

std::array<uint8_t, kIdentRequestSize> buildIdentRequest(uint32_t challenge) {
    uint32_t c = sanitiseChallenge(challenge);
    return {kFrameStart, 0x05, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
}

uint32_t bodyAnswer(const uint8_t* body) { return le32(body); }

ModelFields decodeModelFields(const uint8_t* body) {
    const uint8_t code = body[4];
    ModelFields f{};
    // Code 0x33 gives '4' from the low three bits and '3' from the high nibble; bit 3 is ignored.
    f.name5 = char('1' + (code & 7));
    f.name6 = char('0' + (code >> 4));
    f.name7 = char(body[5]);
    f.voltsSpec = body[6];
    f.name9 = body[7] == 0 ? ' ' : char(body[7]);
    f.valueBoxOn = body[8] & 1;
    f.fixedRange = (body[8] >> 1) & 1;
    f.displayVoltageMultiple = body[9] + 1;
    return f;
}

uint8_t timeBaseByte(uint8_t timeSizeAdj, int32_t acqMode) {
    uint8_t tb = timeSizeAdj & 0x3F;
    if (tb >= 38) tb = 38;
    if (acqMode != 1) tb |= 0x40;
    return tb;
}

uint16_t triggerWord(int32_t preTrigger, int32_t channel, uint8_t edge, int32_t enable) {
    // Masking keeps a negative preTrigger out of the other fields. P 100, channel 2, edge 1 and
    // enable 1 give 0xD064.
    return uint16_t((uint32_t(preTrigger) & 0x7FF) | (uint32_t(channel) & 7) << 11 | uint32_t(edge & 1) << 14 |
                    uint32_t(enable & 1) << 15);
}

uint8_t channelMaskOf(const int32_t* shown, int32_t channelCount) {
    uint8_t mask = 0;
    for (int32_t i = 0; i < channelCount && i < kMaxChannels; ++i)
        if (shown[i] & 1) mask |= uint8_t(1u << i);
    return mask;
}

uint8_t checkNibble(uint8_t x) { return uint8_t((x >> 4) ^ (x & 0x0F)); }

void sealSerialRequest(uint8_t* frame) {
    // The check nibble must count as zero in the XOR below, so old bits go first and sealing twice
    // gives the same frame. An XOR of 0xA7 yields nibble 0xD.
    frame[8] &= 0x0F;
    uint8_t x = 0;
    for (size_t i = 1; i < kSerialRequestSize; ++i) x ^= frame[i];
    frame[8] |= uint8_t(checkNibble(x) << 4);
}

bool statusReplyValid(const uint8_t* body) {
    // 0x07 stands in for the length byte that precedes the body, and mask 0x87 leaves out bits
    // 3-6, where the check nibble itself sits.
    const uint8_t x = uint8_t(0x07 ^ body[0] ^ (body[1] & 0x87) ^ body[2] ^ body[3] ^ body[4] ^ body[5]);
    return ((body[1] >> 3) & 0x0F) == checkNibble(x);
}

DeviceStatus decodeStatusReply(const uint8_t* body) {
    const uint32_t t = uint32_t(body[2]) | uint32_t(body[3]) << 8;
    DeviceStatus s{};
    s.samplesPerScreen = int32_t(body[0] | (body[1] & 7u) << 8);
    s.triggerFlag = (body[1] & 0x80) != 0;
    // With t = 0x5234 the offset is 0x234 and the channel below is 2; bit 12 is skipped.
    s.triggerOffset = t & 0xFFF;
    s.streamChannel = int32_t((t >> 13) & 7);
    s.levelScaleMask = body[4];
    s.streamMask = body[5];
    return s;
}

bool statusRecordValid(const uint8_t* record) {
    uint8_t x = 0;
    for (size_t i = 0; i < 7; ++i) x ^= record[i];
    // Bit 7 of the check byte is ignored.
    return (record[7] & 0x7F) == (x & 0x7F);
}

DeviceStatus decodeStatusRecord(const uint8_t* record) {
    const uint32_t a = le32(record);
    const uint32_t b = le32(record + 4);
    DeviceStatus s{};
    s.samplesPerScreen = int32_t((a >> 1) & 0x7FF);
    s.triggerFlag = ((a >> 15) & 1) != 0;
    s.triggerOffset = (a >> 17) & 0x7FF;
    s.streamChannel = int32_t((a >> 29) & 7);
    s.levelScaleMask = int32_t((b >> 1) & 0xFF);
    s.streamMask = int32_t((b >> 10) & 0xFF);
    return s;
}

uint32_t blockSamplesPerChannel(uint8_t h2, uint8_t h3) { return (h3 & 0x0Fu) * 128 + (h2 & 0x7Fu); }

// Only the sum is masked, so C0 and C1 must arrive with bit 7 clear: sum 0x1F2 needs C0 0x72 and
// C1 0x01.
bool blockChecksumValid(uint32_t sum, uint8_t c0, uint8_t c1) { return c0 + 256u * c1 == (sum & 0x7F7F); }

uint8_t packetCheckByte(const uint8_t* frame) {
    uint32_t sum = 0;
    for (size_t i = 2; i <= 14; ++i) sum += frame[i];
    return uint8_t(sum);
}

uint32_t runLengthOf(const uint8_t* header) { return (header[1] & 0x7Fu) * 128 + (header[0] & 0x7Fu); }

bool runChecksumValid(uint16_t runSum, const uint8_t* header) {
    return (runSum & 0x7F7F) == ((header[2] + 256u * header[3]) & 0x7F7F);
}

int32_t preTriggerLength(const T_ssDrives_& r) {
    const int64_t width = int64_t(r.ScreenRight) - r.ScreenLeft;
    // Guards the division below. Left 100, right 900, trigger 300 and 1600 samples give 400.
    if (width == 0) return 0;
    // 64-bit so that values restored from a file cannot overflow; C++ division truncates toward zero.
    return int32_t((int64_t(r.TriggerX) - r.ScreenLeft) * r.DipNumber[0] / width);
}

}  // namespace zelk::frames
