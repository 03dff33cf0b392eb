/*
 * Builds the picture's pens and keeps their widths in range: a lineWidth setting of 9 draws traces
 * 4 pixels wide.
 */
#include "core/display/picture_canvas.h"

#include <algorithm>

#include "core/state/model_settings.h"

namespace norvi {
namespace {

constexpr int kMostLineWidth = 4;

}  // namespace

Pen SolidPen(Colour c, int width) { return Pen{c, std::max(width, 1), false}; }

Pen DashedPen(Colour c) { return Pen{c, 1, true}; }

Pen TracePen(Colour c) { return SolidPen(c, std::clamp(g_settings.lineWidth, 1, kMostLineWidth)); }

}  // namespace norvi
