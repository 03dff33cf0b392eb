/*
 * Builds the byte frames a device sends: identification and status replies, status records, packet
 * headers and sample blocks. The callers own the output arrays. Data bytes are written first and
 * the check last, because the check functions read the finished bytes. Both identification replies
 * take their model bytes from putModelFields, and a packet header ends in a status record.
 */
#include "devsim/device_frames.h"

namespace devsim {
namespace {

// XORs the two halves of a byte: 0xA3 gives 0xA ^ 0x3 = 9.
uint8_t foldNibble(uint8_t x) { return static_cast<uint8_t>((x >> 4) ^ (x & 0x0F)); }

void putModelFields(const IdentFields& f, uint8_t* out) {
    out[0] = static_cast<uint8_t>(f.answer);
    out[1] = static_cast<uint8_t>(f.answer >> 8);
    out[2] = static_cast<uint8_t>(f.answer >> 16);
    out[3] = static_cast<uint8_t>(f.answer >> 24);
    out[4] = f.modelCode;
    out[5] = f.letter;
    out[6] = f.capability;
    out[7] = f.suffix;
    out[8] = f.flags;
    out[9] = f.scale;
}

}  // namespace

void buildIdentReply(const IdentFields& f, uint8_t out[kIdentReplySize]) {
    out[0] = 0xFF;
    out[1] = 0x0B;
    putModelFields(f, out + 2);
}

void buildExtendedIdentBody(const IdentFields& f, uint8_t out[kExtendedIdentBodySize]) {
    putModelFields(f, out);
    for (int i = 0; i < 4; ++i) out[10 + i] = f.extra[i];
}

void buildExtendedIdentReply(const IdentFields& f, uint8_t out[kExtendedIdentReplySize]) {
    out[0] = 0xFF;
    out[1] = 0x0F;
    buildExtendedIdentBody(f, out + 2);
}

uint8_t statusReplyCheck(const uint8_t r[kStatusReplySize]) {
    // The mask 0x87 leaves out bits 3 to 6 of r[3], where the check itself is stored, so the
    // result is the same before and after it is put in.
    const uint8_t x = static_cast<uint8_t>(0x07 ^ r[2] ^ (r[3] & 0x87) ^ r[4] ^ r[5] ^ r[6] ^ r[7]);
    return foldNibble(x);
}

void buildStatusReply(const StatusFields& f, uint8_t out[kStatusReplySize]) {
    const uint16_t d = f.samplesPerScreen & 0x7FF;
    // Bit 12 stays 0 between the two fields: offset 0x123 and channel 2 give 0x4123.
    const uint16_t t = static_cast<uint16_t>((f.triggerOffset & 0xFFF) | ((f.streamChannel & 7) << 13));
    out[0] = 0xFF;
    out[1] = 0x07;
    out[2] = static_cast<uint8_t>(d);
    out[3] = static_cast<uint8_t>((d >> 8) | (f.triggerFlag ? 0x80 : 0));
    out[4] = static_cast<uint8_t>(t);
    out[5] = static_cast<uint8_t>(t >> 8);
    out[6] = f.levelScaleMask;
    out[7] = f.streamMask;
    out[3] = static_cast<uint8_t>(out[3] | (statusReplyCheck(out) << 3));
}

uint8_t statusRecordCheck(const uint8_t r[kStatusRecordSize]) {
    uint8_t x = 0;
    for (size_t i = 0; i < 7; ++i) x ^= r[i];
    return x & 0x7F;
}

void buildStatusRecord(const StatusFields& f, uint8_t out[kStatusRecordSize]) {
    // Samples take bits 1-11, the trigger flag bit 15, the offset bits 17-27 and the channel bits
    // 29-31. The offset has 11 bits here but 12 in the status reply. 1600 samples alone give
    // 0xC80.
    const uint32_t a = (uint32_t{f.samplesPerScreen & 0x7FFu} << 1) | (f.triggerFlag ? 1u << 15 : 0u) |
                       (uint32_t{f.triggerOffset & 0x7FFu} << 17) | (uint32_t{f.streamChannel & 7u} << 29);
    // The masks end at bit 17, so the top byte of b is 0 and out[7] is free for the check.
    const uint32_t b = (uint32_t{f.levelScaleMask} << 1) | (uint32_t{f.streamMask} << 10);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(a >> (8 * i));
        out[4 + i] = static_cast<uint8_t>(b >> (8 * i));
    }
    out[7] = statusRecordCheck(out);
}

uint16_t runChecksum(const uint8_t* run, size_t count) {
    uint16_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint16_t>(sum + run[i]);
    // Clearing bit 7 of both halves keeps either byte from being 0xFF: 0x1FF becomes 0x017F.
    return sum & 0x7F7F;
}

void buildPacketHeader(uint32_t runBytes, uint16_t runSum, const StatusFields& f, uint8_t out[kPacketHeaderSize]) {
    out[0] = 0xFF;
    out[1] = 0x02;
    // The length goes out as two 7-bit parts, low part first, so 300 becomes 44 and 2. It must not
    // exceed 16383.
    out[2] = static_cast<uint8_t>(runBytes & 0x7F);
    out[3] = static_cast<uint8_t>((runBytes >> 7) & 0x7F);
    out[4] = static_cast<uint8_t>(runSum & 0x7F);
    out[5] = static_cast<uint8_t>((runSum >> 8) & 0x7F);
    out[6] = 0;
    out[7] = 0;
    buildStatusRecord(f, out + 8);
}

uint16_t dataBlockChecksum(const uint8_t header[4], const uint8_t* samples, size_t count) {
    // 0x104 is 0xFF + 0x05, the two leading bytes that header does not include.
    uint32_t s = 0x104u + header[0] + header[1] + header[2] + header[3];
    for (size_t i = 0; i < count; ++i) s += samples[i];
    return static_cast<uint16_t>(s & 0x7F7F);
}

size_t buildDataBlock(uint8_t h0, uint32_t channels, uint32_t n, const uint8_t* samples, uint8_t* out,
                      size_t max) {
    // A block beyond the limits or larger than max returns 0 with out untouched.
    if (channels > kMaxBlockChannels || n > kMaxBlockSamples) return 0;
    const size_t count = size_t{channels} * n;
    const size_t size = kBlockOverhead + count;
    if (size > max) return 0;
    out[0] = 0xFF;
    out[1] = 0x05;
    out[2] = h0 & 0x7F;
    out[3] = static_cast<uint8_t>(channels);
    out[4] = static_cast<uint8_t>(n & 0x7F);
    out[5] = static_cast<uint8_t>((n >> 7) & 0x0F);
    for (size_t i = 0; i < count; ++i) out[6 + i] = samples[i];
    const uint16_t c = dataBlockChecksum(out + 2, samples, count);
    out[6 + count] = static_cast<uint8_t>(c);
    out[7 + count] = static_cast<uint8_t>(c >> 8);
    return size;
}

}  // namespace devsim
