#pragma once
// The traces' 1-pixel polylines written straight into the back buffer's pixels, at a
// fraction of the painter's cost per segment (a frame has up to eight traces of 1,600
// segments). Each segment covers its pixels the way a device context's line does: from
// its start up to, not including, its end, one pixel per step along its longer axis,
// the other coordinate rounded to the nearest pixel, halves toward the end.

class QImage;
class QPainter;

namespace norvi {

struct TracePath;

/// The 32-bit image a plain painter draws on with an opaque solid pen of 1 pixel, which
/// may be written pixel by pixel; nullptr for any other painter: a clip, a transform, a
/// wider or not opaque pen, another composition or another device.
QImage* ThinPenImage(QPainter& painter);
/// Draws path in the painter's pen colour into the image the painter paints on; false
/// (nothing drawn) when the painter is not a plain one on a 32-bit image: a clip, a
/// transform, a pen wider than 1 pixel or one that is not opaque, or a point beyond
/// 2^28 pixels.
bool RasterizeThinPath(QPainter& painter, const TracePath& path);

}  // namespace norvi
