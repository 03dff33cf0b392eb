/*
 * Builds a whole bitmap in memory and hands it to the file replacement in one call. Multi-byte
 * header fields go through put16 and put32, which store the low byte first whatever the host's
 * byte order. The buffer starts zeroed, so row padding and unset header fields need no code. An
 * empty buffer is how the builder tells the writer that there is nothing to write.
 */
#include "core/files/bitmap_file.h"

#include "core/settings/settings_files.h"

namespace norvi {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;  // no colour table

void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

}  // namespace

int BitmapBitsOf(int displayDepth) { return displayDepth > 24 ? 32 : 24; }

std::vector<uint8_t> BitmapFileBytes(const Picture& picture, int bits) {
    if (picture.empty() || (bits != 24 && bits != 32)) return {};
    const size_t pixelBytes = size_t(bits) / 8;
    // Rounds the row up to whole 32-bit words: 3 pixels at 24 bits give (72 + 31) / 32 = 3 words,
    // 12 bytes, of which 9 are colour.
    const size_t rowSize = (size_t(bits) * size_t(picture.width) + 31) / 32 * 4;
    const size_t imageSize = rowSize * size_t(picture.height);
    std::vector<uint8_t> bytes(kPixelOffset + imageSize, 0);

    put16(bytes, 0, 0x4D42);  // "BM"
    put32(bytes, 2, uint32_t(bytes.size()));
    put32(bytes, 10, uint32_t(kPixelOffset));
    put32(bytes, 14, uint32_t(kInfoHeaderSize));
    put32(bytes, 18, uint32_t(picture.width));
    put32(bytes, 22, uint32_t(picture.height));  // positive: rows bottom-up
    put16(bytes, 26, 1);                         // planes
    put16(bytes, 28, uint32_t(bits));
    // Compression 0 and the six fields after it stay 0.

    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = bytes.data() + kPixelOffset + size_t(picture.height - 1 - y) * rowSize;
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t rgb = picture.at(x, y);
            uint8_t* pixel = row + size_t(x) * pixelBytes;
            pixel[0] = uint8_t(rgb);        // blue
            pixel[1] = uint8_t(rgb >> 8);   // green
            pixel[2] = uint8_t(rgb >> 16);  // red; a 32-bit pixel's fourth byte stays 0
        }
    }
    return bytes;
}

bool WriteBitmapFile(const Picture& picture, int bits, const std::string& path) {
    const std::vector<uint8_t> bytes = BitmapFileBytes(picture, bits);
    // The empty check comes first, so an empty picture or an unsupported depth leaves the old file
    // untouched.
    return !bytes.empty() && ReplaceFileWith(path, bytes.data(), bytes.size()) == 1;
}

}  // namespace norvi
