#pragma once
// A picture as the screen-picture command handles it: 32-bit pixels 0x00RRGGBB (the top
// byte is not used), rows top-down.

#include <cstdint>
#include <vector>

namespace norvi {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, row after row from the top

    /// No pixels: an empty area, or pixels that could not be read.
    bool empty() const { return width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height); }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

}  // namespace norvi
