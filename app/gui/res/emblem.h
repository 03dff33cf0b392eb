#pragma once
// The program's emblem: a round disc with a grid, a centre line and a sine wave, in the
// colours of a background (index 0 black, 1 white). Its geometry lives here once, for the
// start-up picture (artwork.h), the desktop icons and their SVG (tool/make_icons.cpp).

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <string>

namespace norvi {

/// Radius of the disc's ring; the ring's stroke reaches kEmblemRingOuter.
inline constexpr double kEmblemRadius = 116;
inline constexpr double kEmblemRingOuter = kEmblemRadius + 3.5;

struct EmblemColours {
    QColor background, disc, ring, grid, wave;
};
/// The emblem's colours on a background: 0 black, 1 white.
const EmblemColours& emblemColours(int backgroundIndex);

/// Paints the disc around centre in the painter's units (the ring reaches kEmblemRingOuter).
void paintEmblemDisc(QPainter& painter, const QPointF& centre, int backgroundIndex);

/// The same disc as an SVG document of size x size pixels, drawn for background 0.
std::string emblemSvg(int size);

}  // namespace norvi
