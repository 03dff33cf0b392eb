/*
 * Paints the program's pictures with QPainter and returns them as QImage values. The emblem, band,
 * arrow and band background functions keep their results in local statics filled on the first
 * call, while a toolbar face is painted anew on each call. The band and the arrows share one
 * palette and one gradient routine, so their grounds match. Toolbar faces go through drawFace,
 * which picks the drawing by command id.
 */
#include "gui/res/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>
#include <map>

#include "gui/res/emblem.h"

namespace norvi {
namespace {

// The colours of the band and its arrows; the emblem has its own (emblem.h).
struct Palette {
    // The edge colour is used at both the top and the bottom of the band, the middle colour
    // halfway between.
    QColor bandEdge, bandMiddle, arrow;
};

// An index other than 1 gets the black background's colours, so the lookup cannot run past the
// table.
const Palette& paletteOf(int backgroundIndex) {
    static const Palette kPalettes[2] = {
        {QColor(0, 0, 96), QColor(24, 48, 150), QColor(130, 180, 255)},
        {QColor(176, 206, 255), QColor(214, 232, 255), QColor(36, 88, 196)},
    };
    return kPalettes[backgroundIndex == 1 ? 1 : 0];
}

QImage drawEmblem(int backgroundIndex) {
    const EmblemColours& c = emblemColours(backgroundIndex);
    QImage image(kEmblemWidth, kEmblemHeight, QImage::Format_RGB32);
    image.fill(c.background);
    QPainter painter(&image);
    // The centre is half the width of 253 across. The ring reaches 119.5 from it, so it covers y 5
    // to 244 and stays clear of the lettering, whose box starts at y 250.
    paintEmblemDisc(painter, QPointF(126.5, 124.5), backgroundIndex);

    QFont font("DejaVu Sans");
    // A size in pixels rather than points keeps the lettering independent of the screen's
    // resolution, as the picture's size is fixed.
    font.setPixelSize(17);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    painter.setFont(font);
    painter.setPen(c.ring);
    painter.drawText(QRect(0, 250, kEmblemWidth, 24), Qt::AlignCenter, "NORVI");
    return image;
}

// The gradient runs straight down, so a pixel's colour depends on its row alone. With 147 rows it
// goes from y 0 to 146 and has its middle colour at 73.
void fillBand(QPainter& painter, const QRect& area, const Palette& p) {
    QLinearGradient band(area.topLeft(), area.bottomLeft());
    band.setColorAt(0, p.bandEdge);
    band.setColorAt(0.5, p.bandMiddle);
    band.setColorAt(1, p.bandEdge);
    painter.fillRect(area, band);
}

QImage drawBar(int backgroundIndex) {
    QImage image(kBarWidth, kBarHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    fillBand(painter, image.rect(), paletteOf(backgroundIndex));
    return image;
}

// The ground is painted at the band's own height, so its rows have the same colours as the band's.
// The shape is symmetric about y 73.5, and as the ground does not vary along x, mirroring changes
// only the arrow: its tip moves from x 14 to 113.
QImage drawArrow(int backgroundIndex, bool pointsLeft) {
    const Palette& p = paletteOf(backgroundIndex);
    QImage image(kArrowWidth, kArrowHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    fillBand(painter, image.rect(), p);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn pointing left; the right arrow is its mirror image.
    const QPolygonF arrow({{14, 73.5}, {70, 18}, {70, 50}, {114, 50}, {114, 97}, {70, 97}, {70, 129}});
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.arrow);
    painter.drawPolygon(arrow);
    // Painting ends before the image is copied or mirrored, so neither happens while a painter is
    // still active on it.
    painter.end();
    return pointsLeft ? image : image.mirrored(true, false);
}

// ---- Toolbar button faces, 16 x 15 ------------------------------------------------

// 3 x 5 digits, one row of three bits per entry, top row first.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// digit must be 0 to 9, as it indexes the table unchecked. The mask 4 >> col tests the leftmost
// bit first: a row value of 6 (binary 110) fills columns 0 and 1 and leaves column 2 empty.
void drawDigit(QPainter& painter, int digit, int x, int y, const QColor& colour) {
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kDigits[digit][row] & (4 >> col)) painter.fillRect(x + col, y + row, 1, 1, colour);
}

const QColor kInk(40, 40, 40);
const QColor kChannelInk[8] = {QColor(255, 0, 255), QColor(0, 190, 190), QColor(200, 180, 0), QColor(255, 0, 0),
                               QColor(0, 190, 0),   QColor(0, 0, 255),   QColor(128, 128, 0), QColor(128, 0, 128)};

// The "voltage decreases" and "voltage increases" buttons of CH1 to CH8.
constexpr uint32_t kVoltsButtons[8][2] = {{32818, 32817}, {32819, 32820}, {32821, 32822}, {32823, 32824},
                                          {32825, 32826}, {32827, 32828}, {32829, 32830}, {32831, 32832}};

// The two lines fill columns 7 and 8, the middle of the 16. The arrows mirror each other by x to
// 15 - x, so 1 pairs with 14 and 5 with 10.
void drawTimeDomain(QPainter& painter, bool shorter) {
    const QColor ink(0, 0, 170);
    painter.setPen(ink);
    painter.drawLine(7, 1, 7, 13);
    painter.drawLine(8, 1, 8, 13);
    painter.setBrush(ink);
    if (shorter) {  // arrows toward the middle
        painter.drawPolygon(QPolygon({{1, 5}, {5, 7}, {1, 9}}));
        painter.drawPolygon(QPolygon({{14, 5}, {10, 7}, {14, 9}}));
    } else {  // arrows away from it
        painter.drawPolygon(QPolygon({{5, 5}, {1, 7}, {5, 9}}));
        painter.drawPolygon(QPolygon({{10, 5}, {14, 7}, {10, 9}}));
    }
}

// channel counts from 0 to 7 and indexes the colours; the digit shown is one higher. It takes
// columns 12 to 14, clear of the triangle, which ends at column 9.
void drawVolts(QPainter& painter, int channel, bool increase) {
    const QColor& ink = kChannelInk[channel];
    painter.setPen(ink);
    painter.setBrush(ink);
    if (increase)
        painter.drawPolygon(QPolygon({{1, 11}, {5, 3}, {9, 11}}));
    else
        painter.drawPolygon(QPolygon({{1, 3}, {5, 11}, {9, 3}}));
    drawDigit(painter, channel + 1, 12, 5, kInk);
}

// One full period spans x 1 to 14, as 13 steps make up the whole turn. The sine is subtracted
// because y grows downward; after rounding, the points lie between y 3 and y 11.
void drawSine(QPainter& painter, const QColor& ink) {
    painter.setPen(ink);
    for (int x = 1; x < 15; ++x) {
        const int y = 7 - int(std::lround(4.5 * std::sin((x - 1) * 2 * M_PI / 13.0)));
        painter.drawPoint(x, y);
    }
}

// An id that matches nothing here paints nothing, so the caller's image stays as it was.
void drawFace(QPainter& painter, uint32_t id) {
    // The direction comes from the table's column, not from the id's parity: 32817 increases for
    // the first channel, but 32819 decreases for the second.
    for (int c = 0; c < 8; ++c) {
        if (id == kVoltsButtons[c][0] || id == kVoltsButtons[c][1]) {
            drawVolts(painter, c, id == kVoltsButtons[c][1]);
            return;
        }
    }
    switch (id) {
    case 32814: drawTimeDomain(painter, true); break;
    case 32815: drawTimeDomain(painter, false); break;
    case 32848: drawSine(painter, QColor(0, 150, 0)); break;
    case 32809:  // start and pause
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 140, 0));
        painter.drawPolygon(QPolygon({{1, 2}, {7, 7}, {1, 12}}));
        painter.fillRect(10, 2, 2, 11, QColor(200, 0, 0));
        painter.fillRect(13, 2, 2, 11, QColor(200, 0, 0));
        break;
    case 32808:  // trigger switch: a rising edge with its level mark
        painter.setPen(kInk);
        painter.drawPolyline(QPolygon({{1, 12}, {6, 12}, {9, 2}, {14, 2}}));
        painter.setPen(QColor(200, 0, 0));
        // The level mark sits at y 7, halfway between the edge's low part at 12 and its high part
        // at 2.
        painter.drawLine(1, 7, 14, 7);
        break;
    case 32807:  // trigger direction: an edge and arrows up and down
        painter.setPen(kInk);
        painter.drawPolyline(QPolygon({{1, 12}, {4, 12}, {6, 2}, {9, 2}}));
        painter.setPen(QColor(0, 0, 200));
        painter.setBrush(QColor(0, 0, 200));
        painter.drawPolygon(QPolygon({{11, 5}, {13, 1}, {15, 5}}));
        painter.drawPolygon(QPolygon({{11, 9}, {13, 13}, {15, 9}}));
        break;
    case 32835:  // extension window
        painter.setPen(kInk);
        painter.setBrush(Qt::white);
        // An outline of one pixel reaches one past the given width and height: this one ends at
        // column 14 and row 13. The title strip below it therefore takes columns 2 to 13 and
        // leaves the frame visible.
        painter.drawRect(1, 1, 13, 12);
        painter.fillRect(2, 2, 12, 2, QColor(0, 0, 160));
        painter.setPen(QColor(0, 130, 0));
        painter.drawLine(5, 8, 10, 8);
        painter.drawLine(7, 6, 7, 11);
        painter.drawLine(8, 6, 8, 11);
        break;
    case 32834:  // docking: two windows side by side
        painter.setPen(kInk);
        painter.setBrush(Qt::white);
        painter.drawRect(0, 2, 8, 10);
        // Starts at column 9 because the first window's outline ends at column 8, so the two
        // frames touch without overlapping.
        painter.drawRect(9, 2, 6, 10);
        painter.fillRect(1, 3, 7, 2, QColor(0, 0, 160));
        painter.fillRect(10, 3, 5, 2, QColor(0, 0, 160));
        break;
    case 57603:  // save: a disk
        painter.setPen(kInk);
        painter.setBrush(QColor(40, 70, 160));
        painter.drawRect(1, 1, 13, 12);
        painter.fillRect(4, 2, 8, 4, Qt::white);
        painter.fillRect(4, 9, 8, 4, QColor(200, 200, 200));
        break;
    case 57601:  // open: a folder
        painter.setPen(kInk);
        painter.setBrush(QColor(230, 190, 60));
        painter.drawPolygon(QPolygon({{1, 3}, {5, 3}, {6, 4}, {13, 4}, {13, 12}, {1, 12}}));
        painter.setBrush(QColor(250, 215, 100));
        // The front flap comes second so that it covers the lower part of the folder's back.
        painter.drawPolygon(QPolygon({{3, 6}, {15, 6}, {13, 12}, {1, 12}}));
        break;
    case 32773:  // background colour: black and white halves
        painter.setPen(kInk);
        painter.setBrush(Qt::white);
        painter.drawRect(1, 1, 13, 12);
        // Inside the outline are columns 2 to 13; black takes 2 to 7 and leaves 8 to 13 white, six
        // columns each.
        painter.fillRect(2, 2, 6, 11, Qt::black);
        break;
    case 32810:  // best screen size: a frame and corner marks
        painter.setPen(kInk);
        painter.drawRect(3, 3, 9, 8);
        // Each mark runs inward from a corner of the 16 x 15 face and stops just short of the
        // frame.
        painter.drawLine(0, 0, 2, 2);
        painter.drawLine(15, 0, 13, 2);
        painter.drawLine(0, 14, 2, 12);
        painter.drawLine(15, 14, 13, 12);
        break;
    case 32846:  // screen picture: a camera
        painter.setPen(kInk);
        painter.setBrush(QColor(90, 90, 90));
        painter.drawRect(1, 4, 13, 9);
        painter.drawRect(4, 2, 4, 2);
        painter.setBrush(QColor(150, 200, 255));
        painter.drawEllipse(QPoint(8, 8), 3, 3);
        break;
    case 32859:  // clear all data: a red cross over a trace
        drawSine(painter, QColor(120, 120, 120));
        // The cross is painted after the grey wave and with a 2-pixel pen, so it stands out on
        // top.
        painter.setPen(QPen(QColor(210, 0, 0), 2));
        painter.drawLine(3, 2, 12, 12);
        painter.drawLine(12, 2, 3, 12);
        break;
    default: break;
    }
}

QImage drawButton(uint32_t id) {
    QImage image(kButtonWidth, kButtonHeight, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels. Clearing them to transparent lets the button's own ground
    // show around the face, and makes an unknown id give an empty picture.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawFace(painter, id);
    return image;
}

QImage drawBandBackground() {
    QImage image(8, 56, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient band(0, 0, 0, image.height());
    band.setColorAt(0, QColor(246, 246, 242));
    band.setColorAt(1, QColor(222, 222, 214));
    painter.fillRect(image.rect(), band);
    painter.setPen(QColor(236, 236, 230));
    // Dots fall on every fourth row and alternate between columns 1 and 5: y 1 gives 1, y 5 gives
    // 5, y 9 gives 1 again. The pattern repeats every 8 rows, and 56 is a multiple of 8, so
    // stacked copies join evenly.
    for (int y = 1; y < image.height(); y += 4) painter.drawPoint(y % 8, y);
    return image;
}

}  // namespace

// Both versions are painted on the first call, whichever is asked for. They contain text, so that
// call must come after the application object exists, which Qt's fonts need.
QImage emblemImage(int backgroundIndex) {
    static const QImage kImages[2] = {drawEmblem(0), drawEmblem(1)};
    return kImages[backgroundIndex == 1 ? 1 : 0];
}

QImage highlightBarImage(int backgroundIndex) {
    static const QImage kImages[2] = {drawBar(0), drawBar(1)};
    return kImages[backgroundIndex == 1 ? 1 : 0];
}

// The second index is 0 for right and 1 for left, and the initialiser has to keep that order.
QImage arrowImage(int backgroundIndex, bool pointsLeft) {
    static const QImage kImages[2][2] = {{drawArrow(0, false), drawArrow(0, true)},
                                         {drawArrow(1, false), drawArrow(1, true)}};
    return kImages[backgroundIndex == 1 ? 1 : 0][pointsLeft ? 1 : 0];
}

QImage toolbarButtonImage(uint32_t commandId) { return drawButton(commandId); }

QImage bandBackgroundImage() {
    static const QImage kImage = drawBandBackground();
    return kImage;
}

}  // namespace norvi
