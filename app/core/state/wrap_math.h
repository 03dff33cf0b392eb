#pragma once
// The display's arithmetic is that of 32-bit machine words: signed products wrap, and
// quotients truncate toward zero. These helpers give the wrapping without the undefined
// behaviour of a signed overflow in C++.

#include <cstdint>

namespace norvi {

/// a x b in 32 bits, wrapping.
constexpr int32_t mul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
/// a + b in 32 bits, wrapping.
constexpr int32_t add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
/// a - b in 32 bits, wrapping.
constexpr int32_t sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
/// a / b truncating toward zero; the one quotient that overflows (INT32_MIN / -1) wraps,
/// and a divisor of 0 gives 0 (callers keep their divisors at 1 or more).
constexpr int32_t div32(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return int32_t(0u - uint32_t(a));
    return a / b;
}

}  // namespace norvi
