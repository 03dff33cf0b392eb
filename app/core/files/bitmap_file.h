#pragma once
// Screen pictures as Windows bitmap files: a 14-byte file header, a 40-byte information
// header and the pixel rows bottom-up, each padded to 4 bytes. The pictures are 24 or
// 32 bits per pixel, so there is no colour table and the pixels start at offset 54.

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/picture_pixels.h"

namespace norvi {

/// Bits per pixel of the file for a display of depth bits: above 24 gives 32, else 24.
int BitmapBitsOf(int displayDepth);
/// The whole file for picture at bits (24 or 32) per pixel; empty for an empty picture.
std::vector<uint8_t> BitmapFileBytes(const Picture& picture, int bits);
/// Replaces the file at path with the bitmap; true when it was written (a failure keeps
/// the old file).
bool WriteBitmapFile(const Picture& picture, int bits, const std::string& path);

}  // namespace norvi
