#pragma once
// The canvas a display list is played onto: a QPainter over the back buffer, with the
// decoration images of the drawing surfaces. Pens have flat caps, so that a line covers
// exactly its length and leaves its end pixel out, as a device context does; 1-pixel
// paths and fills go straight into the image's pixels where the painter allows it;
// texts are placed by the top-left corner of their cell, like a device context's TextOut.

#include <QColor>
#include <QFont>

#include "core/display/picture_canvas.h"

class QPainter;

namespace norvi {

struct Surfaces;

/// A colour word as a QColor.
QColor QtColour(Colour c);

class PainterCanvas final : public PictureCanvas {
public:
    /// Draws with painter (over the back buffer of surfaces) and the surfaces' decorations.
    PainterCanvas(QPainter& painter, const Surfaces& surfaces);

    void clear(Colour c) override;
    void fill(const Rect& r, Colour c) override;
    void fills(std::span<const Rect> rects, Colour c) override;
    void image(Decoration d, int background, int32_t x, int32_t y) override;
    void stretchedImage(Decoration d, int background, const Rect& r) override;
    void pen(const Pen& p) override;
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void lines(std::span<const Line> strokes) override;
    void path(const TracePath& path) override;
    void font(PictureFont f) override;
    void textColour(Colour c) override;
    void text(int32_t x, int32_t y, const char* bytes) override;

private:
    QPainter& painter_;
    const Surfaces& surfaces_;
    int ascent_ = 0;
};

}  // namespace norvi
