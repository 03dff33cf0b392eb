#pragma once
// The host's side of the wire as these tests play it, written out from the frame rules
// by hand and independent of devsim's own builders: request builders, and decoders that
// split what a device sends into status, data and identification frames and check them.

#include <cstdint>
#include <optional>
#include <vector>

namespace hostside {

struct Request {
    uint8_t timebase = 32;
    bool blockFamily = false;
    uint16_t preTrigger = 100;
    uint8_t channel = 0;  // trigger channel (serial) or described channel (packet)
    bool rising = true;
    bool triggerOn = false;
    uint8_t level = 151;
    uint8_t volts = 100;
    uint8_t offset = 125;
    uint8_t settingsChannel = 0;
    uint8_t mask = 0x03;
    uint8_t linkKind = 1;
    uint8_t transferMode = 13;
};

inline uint16_t triggerWord(const Request& r) {
    return static_cast<uint16_t>((r.preTrigger & 0x7FF) | ((r.channel & 7) << 11) | (r.rising ? 0x4000 : 0) |
                                 (r.triggerOn ? 0x8000 : 0));
}

inline uint8_t timebaseByte(const Request& r) {
    const uint8_t tb = r.timebase > 38 ? 38 : r.timebase;
    return static_cast<uint8_t>(tb | (r.blockFamily ? 0x40 : 0));
}

/// FF 09 ...: x = XOR of bytes 1-9 (byte 8's high nibble as 0); nibble = x>>4 ^ x&15.
inline std::vector<uint8_t> serialRequest(const Request& r) {
    const uint16_t w = triggerWord(r);
    std::vector<uint8_t> f = {0xFF,    0x09,     timebaseByte(r), uint8_t(w), uint8_t(w >> 8), r.level, r.volts,
                              r.offset, uint8_t(r.settingsChannel & 7), r.mask};
    uint8_t x = 0;
    for (int i = 1; i < 10; ++i) x ^= f[i];
    f[8] = static_cast<uint8_t>(f[8] | (((x >> 4) ^ (x & 15)) << 4));
    return f;
}

/// FF 0F ...: byte 15 = sum of bytes 2-14 modulo 256.
inline std::vector<uint8_t> packetRequest(const Request& r) {
    const uint16_t w = triggerWord(r);
    std::vector<uint8_t> f = {0xFF, 0x0F, timebaseByte(r), r.level, uint8_t(w), uint8_t(w >> 8), r.volts, r.offset,
                              uint8_t((r.channel & 7) | (r.linkKind << 3)), r.mask, r.transferMode, 0, 0, 0, 0, 0};
    uint8_t sum = 0;
    for (int i = 2; i <= 14; ++i) sum = static_cast<uint8_t>(sum + f[i]);
    f[15] = sum;
    return f;
}

inline std::vector<uint8_t> identRequest(uint32_t challenge) {
    return {0xFF, 0x05, uint8_t(challenge), uint8_t(challenge >> 8), uint8_t(challenge >> 16), uint8_t(challenge >> 24)};
}

struct Status {
    uint16_t samplesPerScreen;
    bool flag;
    uint16_t offset;
    uint8_t streamChannel;
    uint8_t levelScaleMask;
    uint8_t mask;
    bool valid;
};

/// Status reply bytes 0-7; valid when bits 3-6 of R2 equal the folded XOR of the rule.
inline Status decodeStatusReply(const uint8_t* r) {
    const uint8_t x = static_cast<uint8_t>(0x07 ^ r[2] ^ (r[3] & 0x87) ^ r[4] ^ r[5] ^ r[6] ^ r[7]);
    const uint16_t t = static_cast<uint16_t>(r[4] | (r[5] << 8));
    return Status{static_cast<uint16_t>(r[2] | ((r[3] & 7) << 8)), (r[3] & 0x80) != 0, static_cast<uint16_t>(t & 0xFFF),
                  static_cast<uint8_t>(t >> 13), r[6], r[7], ((r[3] >> 3) & 15) == ((x >> 4) ^ (x & 15))};
}

/// Status record (8 bytes): words A and B; check in B bits 24-30.
inline Status decodeStatusRecord(const uint8_t* s) {
    const uint32_t a = s[0] | (s[1] << 8) | (s[2] << 16) | (uint32_t(s[3]) << 24);
    const uint32_t b = s[4] | (s[5] << 8) | (s[6] << 16) | (uint32_t(s[7]) << 24);
    uint8_t x = 0;
    for (int i = 0; i < 7; ++i) x ^= s[i];
    return Status{static_cast<uint16_t>((a >> 1) & 0x7FF), ((a >> 15) & 1) != 0, static_cast<uint16_t>((a >> 17) & 0x7FF),
                  static_cast<uint8_t>(a >> 29),          static_cast<uint8_t>((b >> 1) & 0xFF),
                  static_cast<uint8_t>((b >> 10) & 0xFF), ((b >> 24) & 0x7F) == (x & 0x7F)};
}

/// One thing a device sent, in order.
struct Event {
    enum Kind { Sample, StatusReply, Block, Header, Ident, ExtendedIdent, Other } kind;
    std::vector<uint8_t> bytes;  // the frame, or the one sample byte
    Status status{};
    bool valid = true;     // block or run checksum
    uint32_t runBytes = 0;  // packet header: bytes of the run it closes
};

/// Splits a stream-family byte stream: status replies are counted, samples lie between.
inline std::vector<Event> splitStream(const std::vector<uint8_t>& in) {
    std::vector<Event> out;
    for (size_t i = 0; i < in.size();) {
        if (in[i] != 0xFF) {
            out.push_back({Event::Sample, {in[i]}});
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) break;
        const size_t size = in[i + 1] == 0x07 ? 8 : in[i + 1] == 0x0B ? 12 : 2;
        if (i + size > in.size()) break;
        Event e{in[i + 1] == 0x07 ? Event::StatusReply : in[i + 1] == 0x0B ? Event::Ident : Event::Other,
                std::vector<uint8_t>(in.begin() + i, in.begin() + i + size)};
        if (e.kind == Event::StatusReply) e.status = decodeStatusReply(&in[i]);
        out.push_back(e);
        i += size;
    }
    return out;
}

/// Splits a block-family byte stream into status replies and data blocks.
inline std::vector<Event> splitBlocks(const std::vector<uint8_t>& in) {
    std::vector<Event> out;
    for (size_t i = 0; i < in.size();) {
        if (in[i] != 0xFF || i + 1 >= in.size()) {
            out.push_back({Event::Other, {in[i]}});
            ++i;
            continue;
        }
        if (in[i + 1] == 0x07 && i + 8 <= in.size()) {
            Event e{Event::StatusReply, std::vector<uint8_t>(in.begin() + i, in.begin() + i + 8)};
            e.status = decodeStatusReply(&in[i]);
            out.push_back(e);
            i += 8;
            continue;
        }
        if (in[i + 1] == 0x05 && i + 6 <= in.size()) {
            const uint32_t n = (in[i + 5] & 0x0F) * 128u + (in[i + 4] & 0x7F);
            const size_t size = 8 + size_t{in[i + 3]} * n;
            if (i + size > in.size()) break;
            uint32_t s = 0x104;
            for (size_t k = 2; k < size - 2; ++k) s += in[i + k];
            Event e{Event::Block, std::vector<uint8_t>(in.begin() + i, in.begin() + i + size)};
            e.valid = in[i + size - 2] + 256u * in[i + size - 1] == (s & 0x7F7F) && in[i + 3] <= 8 && n <= 1600;
            out.push_back(e);
            i += size;
            continue;
        }
        break;
    }
    return out;
}

/// Splits a packet stream: headers (checked against the run before them), run bytes as
/// samples, extended identification replies.
inline std::vector<Event> splitPackets(const std::vector<uint8_t>& in) {
    std::vector<Event> out;
    uint32_t runBytes = 0;
    uint16_t runSum = 0;
    for (size_t i = 0; i < in.size();) {
        if (in[i] != 0xFF) {
            out.push_back({Event::Sample, {in[i]}});
            ++runBytes;
            runSum = static_cast<uint16_t>(runSum + in[i]);
            ++i;
            continue;
        }
        if (i + 16 > in.size()) break;
        Event e{in[i + 1] == 0x02 ? Event::Header : in[i + 1] == 0x0F ? Event::ExtendedIdent : Event::Other,
                std::vector<uint8_t>(in.begin() + i, in.begin() + i + 16)};
        if (e.kind == Event::Header) {
            const uint8_t* h = &in[i + 2];
            e.runBytes = (h[1] & 0x7Fu) * 128u + (h[0] & 0x7Fu);
            e.valid = e.runBytes == runBytes && ((h[2] + 256u * h[3]) & 0x7F7F) == (runSum & 0x7F7Fu);
            e.status = decodeStatusRecord(h + 6);
            runBytes = 0;
            runSum = 0;
        }
        out.push_back(e);
        i += 16;
    }
    return out;
}

}  // namespace hostside
