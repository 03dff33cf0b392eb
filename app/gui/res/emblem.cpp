#include "gui/res/emblem.h"

#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace norvi {
namespace {

constexpr double kRingWidth = 7;
constexpr double kClipInset = 5;       // the grid and the wave stay inside the ring
constexpr double kGridStep = 22;       // five grid lines each side of the centre
constexpr int kGridLines = 5;
constexpr double kGridWidth = 1.2;
constexpr double kCentreLineWidth = 2;
constexpr double kWaveAmplitude = 58;
constexpr double kWavePeriod = 132;
constexpr double kWaveWidth = 5;
constexpr double kReach = kEmblemRingOuter + 2;  // lines are drawn this far and clipped

double waveY(double x) { return -kWaveAmplitude * std::sin(x * 2 * M_PI / kWavePeriod); }

std::string hex(const QColor& c) { return c.name(QColor::HexRgb).toStdString(); }

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

}  // namespace

const EmblemColours& emblemColours(int backgroundIndex) {
    static const EmblemColours kColours[2] = {
        {QColor(0, 0, 0), QColor(8, 28, 40), QColor(0, 150, 150), QColor(34, 78, 92), QColor(0, 255, 160)},
        {QColor(255, 255, 255), QColor(226, 240, 246), QColor(0, 110, 140), QColor(168, 200, 212),
         QColor(0, 140, 90)},
    };
    return kColours[backgroundIndex == 1 ? 1 : 0];
}

void paintEmblemDisc(QPainter& painter, const QPointF& centre, int backgroundIndex) {
    const EmblemColours& c = emblemColours(backgroundIndex);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(c.ring, kRingWidth));
    painter.setBrush(c.disc);
    painter.drawEllipse(centre, kEmblemRadius, kEmblemRadius);

    QPainterPath disc;
    disc.addEllipse(centre, kEmblemRadius - kClipInset, kEmblemRadius - kClipInset);
    painter.setClipPath(disc, Qt::IntersectClip);
    painter.setPen(QPen(c.grid, kGridWidth));
    for (int k = -kGridLines; k <= kGridLines; ++k) {
        const double d = k * kGridStep;
        painter.drawLine(QPointF(centre.x() + d, centre.y() - kReach), QPointF(centre.x() + d, centre.y() + kReach));
        painter.drawLine(QPointF(centre.x() - kReach, centre.y() + d), QPointF(centre.x() + kReach, centre.y() + d));
    }
    painter.setPen(QPen(c.ring, kCentreLineWidth));
    painter.drawLine(QPointF(centre.x() - kReach, centre.y()), QPointF(centre.x() + kReach, centre.y()));

    QPainterPath wave;
    for (double x = -kReach; x <= kReach; x += 1) {
        const QPointF point(centre.x() + x, centre.y() + waveY(x));
        if (x == -kReach)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(c.wave, kWaveWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(wave);
    painter.restore();
}

// The wave's end: where it meets the circle of radius r (the wave is odd, so the other
// end mirrors it).
double waveEnd(double r) {
    const auto inside = [r](double x) { return x * x + waveY(x) * waveY(x) <= r * r; };
    double in = 0, out = 1;
    while (inside(out)) in = out++;
    for (int i = 0; i < 40; ++i) (inside((in + out) / 2) ? in : out) = (in + out) / 2;
    return in;
}

std::string emblemSvg(int size) {
    // Clip paths are not drawn by every icon renderer (SVG Tiny has none): the grid and the
    // wave end where the painted disc clips them, and the ring is drawn over them last.
    const EmblemColours& c = emblemColours(0);
    const double inside = kEmblemRadius - kClipInset;
    const double half = kEmblemRingOuter + 8;  // the icon's margin around the ring
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(size) +
                      "\" height=\"" + std::to_string(size) + "\" viewBox=\"" + number(-half) + " " +
                      number(-half) + " " + number(2 * half) + " " + number(2 * half) + "\">\n";
    svg += "  <title>NorviOscillograph</title>\n";
    svg += "  <circle r=\"" + number(kEmblemRadius) + "\" fill=\"" + hex(c.disc) + "\"/>\n";
    svg += "  <g fill=\"none\" stroke=\"" + hex(c.grid) + "\" stroke-width=\"" + number(kGridWidth) + "\">\n";
    for (int k = -kGridLines; k <= kGridLines; ++k) {
        const std::string d = number(k * kGridStep);
        const std::string chord = number(std::sqrt(inside * inside - k * kGridStep * k * kGridStep));
        svg += "    <line x1=\"" + d + "\" y1=\"-" + chord + "\" x2=\"" + d + "\" y2=\"" + chord + "\"/>\n";
        svg += "    <line x1=\"-" + chord + "\" y1=\"" + d + "\" x2=\"" + chord + "\" y2=\"" + d + "\"/>\n";
    }
    svg += "  </g>\n";
    svg += "  <line x1=\"" + number(-inside) + "\" y1=\"0\" x2=\"" + number(inside) + "\" y2=\"0\" stroke=\"" +
           hex(c.ring) + "\" stroke-width=\"" + number(kCentreLineWidth) + "\"/>\n";
    // The round caps reach half the wave's width past its ends, up to the ring.
    const double end = waveEnd(kEmblemRadius - kRingWidth / 2 - kWaveWidth / 2);
    svg += "  <path fill=\"none\" stroke=\"" + hex(c.wave) + "\" stroke-width=\"" + number(kWaveWidth) +
           "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"M" + number(-end) + " " +
           number(waveY(-end));
    for (double x = std::ceil(-end); x < end; x += 2) svg += " L" + number(x) + " " + number(waveY(x));
    svg += " L" + number(end) + " " + number(waveY(end)) + "\"/>\n";
    svg += "  <circle r=\"" + number(kEmblemRadius) + "\" fill=\"none\" stroke=\"" + hex(c.ring) +
           "\" stroke-width=\"" + number(kRingWidth) + "\"/>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace norvi
