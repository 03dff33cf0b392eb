#pragma once
// The identification mixing function that host and devices agree on: the host sends a
// 32-bit challenge, a device answers with the mix of it. The stream variant's answer
// identifies a stream-family (and, in the extended reply, a packet-family) device; the
// block variant's answer identifies a block-family device.
//
// This is the one piece of code the link library and the simulated devices share, since
// they must agree on it by definition. It is a keyed integer hash (xor with a family key,
// then two multiply-xorshift rounds), chosen for being cheap and for mixing every
// challenge bit into every answer byte.

#include <cstdint>

namespace zelk_ident {

enum class Variant : uint32_t { Stream = 0, Block = 1 };

inline constexpr uint32_t kStreamKey = 0x4E6F7276;  // "Norv"
inline constexpr uint32_t kBlockKey = 0x5A656C6B;   // "Zelk"

constexpr uint32_t mix(uint32_t challenge, Variant variant) {
    uint32_t x = challenge ^ (variant == Variant::Stream ? kStreamKey : kBlockKey);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

}  // namespace zelk_ident
