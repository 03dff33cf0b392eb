#pragma once
// What the picture is drawn on: a few drawing operations in the picture's coordinates,
// without any painter behind them. The frame's composition (compose_frame.h) draws on
// this; a display list records it, and the Qt side plays the list onto the back buffer.
// Pens have flat caps: a line covers its length and leaves its end pixel out, as a
// device context's line does.

#include <cstdint>
#include <span>

#include "core/state/display_state.h"
#include "core/state/display_tables.h"

namespace norvi {

struct TracePath;

/// A pen: its colour, its width in pixels (1 or more) and whether it is dashed (18 on,
/// 6 off, 1 pixel wide).
struct Pen {
    Colour colour = 0;
    int width = 1;
    bool dashed = false;
};

/// One straight stroke from (x1, y1) to (x2, y2).
struct Line {
    int32_t x1, y1, x2, y2;
};

/// The picture's two fonts: the start-up caption's and the read-outs'.
enum class PictureFont : uint8_t { Caption, Text };

/// The decoration images, one of each per background (0 black, 1 white).
enum class Decoration : uint8_t { Logo, HighlightBar, LeftArrow, RightArrow };

class PictureCanvas {
public:
    virtual ~PictureCanvas() = default;
    /// Fills the whole surface.
    virtual void clear(Colour c) = 0;
    /// Fills rectangle r (right and bottom excluded).
    virtual void fill(const Rect& r, Colour c) = 0;
    /// Fills every rectangle of rects with one colour.
    virtual void fills(std::span<const Rect> rects, Colour c) = 0;
    /// Draws decoration d of the background at (x, y) at its own size.
    virtual void image(Decoration d, int background, int32_t x, int32_t y) = 0;
    /// Draws decoration d of the background stretched over r.
    virtual void stretchedImage(Decoration d, int background, const Rect& r) = 0;
    /// Later lines and paths with this pen.
    virtual void pen(const Pen& p) = 0;
    virtual void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void lines(std::span<const Line> strokes) = 0;
    /// The polyline of path (nothing for fewer than two points).
    virtual void path(const TracePath& path) = 0;
    /// Later texts in this font and colour.
    virtual void font(PictureFont f) = 0;
    virtual void textColour(Colour c) = 0;
    /// Draws bytes (ASCII or GBK) with the top-left corner of their cell at (x, y).
    virtual void text(int32_t x, int32_t y, const char* bytes) = 0;
    /// Everything drawn so far is the frame's background (fill, emblem, grid), which
    /// changes only with the settings; a painter may keep it and reuse it. Nothing to do
    /// by default.
    virtual void backgroundDone() {}
};

/// A solid pen of the given width (below 1 counts as 1).
Pen SolidPen(Colour c, int width = 1);
/// The dashed 1-pixel pen.
Pen DashedPen(Colour c);
/// The traces' pen: solid, lineWidth pixels (0 draws 1-pixel lines, at most 4).
Pen TracePen(Colour c);

}  // namespace norvi
