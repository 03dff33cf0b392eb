/*
 * Derives a repeatable split of an input from its own bytes: their hash seeds a generator whose
 * numbers choose the cuts.
 */
#include "split_points.h"

#include <algorithm>

namespace fuzz {

uint64_t hashOf(const uint8_t* data, size_t size) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

std::vector<size_t> pieceLengths(const uint8_t* data, size_t size) {
    // Xorshift can never leave zero, so setting the low bit rules that state out.
    uint64_t state = hashOf(data, size) | 1;
    const auto next = [&state] {  // xorshift64
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    if ((next() & 7) == 0 && size <= 512) return std::vector<size_t>(size, 1);
    const size_t cuts = 1 + next() % 7;
    std::vector<size_t> at;
    for (size_t i = 0; i < cuts; ++i) at.push_back(size == 0 ? 0 : size_t(next() % (size + 1)));
    std::sort(at.begin(), at.end());
    std::vector<size_t> lengths;
    size_t from = 0;
    // With 10 bytes, sorted cuts 3, 3 and 7 give lengths 3, 0, 4 and 3; equal cuts make an empty
    // piece.
    for (size_t cut : at) {
        lengths.push_back(cut - from);
        from = cut;
    }
    lengths.push_back(size - from);
    return lengths;
}

}  // namespace fuzz
