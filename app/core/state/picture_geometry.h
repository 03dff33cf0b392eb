#pragma once
// The picture's fixed geometry: an 801 x 501 pixel image, x from 0 to 800 and y from 0
// to 500, growing downwards; pointer positions are mapped onto the same 0..800 and
// 0..500 (the waveform area's own edges are the record's ScreenLeft and ScreenRight).

namespace norvi {

/// Pixels across and down the picture.
inline constexpr int kPictureWidth = 801;
inline constexpr int kPictureHeight = 501;
/// The picture's last column and last row: the right edge pointer positions reach and
/// the bottom edge of the waveform area.
inline constexpr int kPictureRightX = kPictureWidth - 1;
inline constexpr int kPictureBottom = kPictureHeight - 1;

}  // namespace norvi
