/*
 * Checks and decodes the fixed-size frames a host sends, returning nullopt when the lead byte, the
 * type or the check is wrong. Serial and packet requests carry the same settings in a different
 * byte order, which decodeCommon brings into one struct. No length is passed, so callers must
 * supply a whole frame.
 */
#include "devsim/host_frames.h"

namespace devsim {
namespace {

RequestSettings decodeCommon(uint8_t tb, uint8_t level, uint8_t w0, uint8_t w1, uint8_t volts, uint8_t offset,
                             uint8_t channelByte, uint8_t mask) {
    // Bytes 0x20, 0xD3 make 0xD320: pre-trigger 800, channel 2, rising edge, trigger enabled.
    const uint16_t w = static_cast<uint16_t>(w0 | (w1 << 8));
    RequestSettings s{};
    s.timebase = tb & 0x3F;
    s.notStreamMode = (tb & 0x40) != 0;
    s.preTrigger = w & 0x7FF;
    s.triggerChannel = (w >> 11) & 7;
    s.risingEdge = (w & 0x4000) != 0;
    s.triggerEnabled = (w & 0x8000) != 0;
    s.triggerLevel = level;
    s.volts = volts;
    s.offset = offset;
    s.settingsChannel = channelByte & 7;
    s.channelMask = mask;
    return s;
}

}  // namespace

std::optional<uint32_t> parseIdentRequest(const uint8_t f[kIdentRequestSize]) {
    if (f[0] != 0xFF || f[1] != 0x05) return std::nullopt;
    // This frame has no check byte. Refusing 0xFF keeps a cut request from swallowing the start of
    // the next frame.
    for (int i = 2; i < 6; ++i)
        if (f[i] == 0xFF) return std::nullopt;
    return uint32_t{f[2]} | (uint32_t{f[3]} << 8) | (uint32_t{f[4]} << 16) | (uint32_t{f[5]} << 24);
}

uint8_t serialRequestCheckNibble(const uint8_t f[kSerialRequestSize]) {
    uint8_t x = 0;
    // The upper half of byte 8 holds the check itself and is left out.
    for (size_t i = 1; i < kSerialRequestSize; ++i) x ^= (i == 8 ? f[i] & 0x0F : f[i]);
    return static_cast<uint8_t>((x >> 4) ^ (x & 0x0F));
}

std::optional<SerialRequest> parseSerialRequest(const uint8_t f[kSerialRequestSize]) {
    if (f[0] != 0xFF || f[1] != 0x09) return std::nullopt;
    if ((f[8] >> 4) != serialRequestCheckNibble(f)) return std::nullopt;
    return SerialRequest{decodeCommon(f[2], f[5], f[3], f[4], f[6], f[7], f[8], f[9])};
}

uint8_t packetRequestCheck(const uint8_t f[kPacketRequestSize]) {
    uint8_t sum = 0;
    for (size_t i = 2; i <= 14; ++i) sum = static_cast<uint8_t>(sum + f[i]);
    return sum;
}

std::optional<PacketRequest> parsePacketRequest(const uint8_t f[kPacketRequestSize]) {
    if (f[0] != 0xFF || f[1] != 0x0F) return std::nullopt;
    if (f[15] != packetRequestCheck(f)) return std::nullopt;
    PacketRequest r{};
    r.settings = decodeCommon(f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]);
    // Byte 8 is shared: 0x0B means channel 3 and link kind 1.
    r.linkKind = f[8] >> 3;
    r.transferMode = f[10];
    return r;
}

std::optional<RegisterCommand> parseRegisterCommand(const uint8_t f[kRegisterCommandSize]) {
    if (f[0] != 0xFF || f[1] != 0x04) return std::nullopt;
    // For data bytes 0x10 and 0x01 the check must be 0x15.
    if (f[4] != (0x04 ^ f[2] ^ f[3])) return std::nullopt;
    return RegisterCommand{f[2], f[3]};
}

}  // namespace devsim
