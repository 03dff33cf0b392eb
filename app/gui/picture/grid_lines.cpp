/*
 * Paints the grid first and the measurement lines after it, so that the lines lie on top. The
 * grid's strokes are gathered in one static buffer and reach the painter in a single call, while
 * each measurement line gets its own pen. Positions and flags come from the shared drive, display
 * and spectrum state, which is only read here.
 */
#include "gui/picture/grid_lines.h"

#include <QLine>
#include <QPainter>

#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_settings.h"
#include "core/state/picture_geometry.h"
#include "core/state/program_globals.h"
#include "core/state/spectrum_periods.h"
#include "gui/picture/paint_helpers.h"

namespace norvi {
namespace {

constexpr int kDivision = 50;
constexpr int kTickSpacing = 5;
constexpr int kCentreTickTop = 248, kCentreTickBottom = 253;  // ticks across the centre line
constexpr int kLineRoom = 1024;

constexpr Colour kHorizontal1Colour = rgb(100, 150, 0);
constexpr Colour kHorizontal2Colour = rgb(0, 150, 150);
constexpr Colour kVertical1Colour = rgb(150, 0, 150);
constexpr Colour kVertical2Colour = rgb(0, 0, 255);

// The grid's strokes, gathered into one fixed buffer and drawn in one call.
class Strokes {
public:
    void add(int x1, int y1, int x2, int y2) {
        // A stroke past the 1024th is dropped without notice, so the buffer cannot overrun.
        if (count_ < kLineRoom) lines_[count_++] = QLine(x1, y1, x2, y2);
    }
    void draw(QPainter& painter) const { painter.drawLines(lines_, count_); }
    void clear() { count_ = 0; }

private:
    QLine lines_[kLineRoom];
    int count_ = 0;
};

void drawGrid(QPainter& painter, int left, int right) {
    static Strokes strokes;  // kept between frames: no allocation per frame
    strokes.clear();
    const int width = right - left;
    // The bound is inclusive, so a width that is a multiple of 50 also gets a line on its right
    // edge: 800 pixels give 17 lines, the last at left + 800. The ticks along the centre stop
    // earlier: 160 of them, the last at left + 795.
    for (int k = 0; k <= width / kDivision && k < kLineRoom; ++k)
        strokes.add(left + kDivision * k, 0, left + kDivision * k, kPictureBottom);
    for (int y = 0; y <= kPictureBottom; y += kDivision) strokes.add(left, y, right, y);
    for (int k = 0; k < width / kTickSpacing && k < kLineRoom; ++k)
        strokes.add(left + kTickSpacing * k, kCentreTickTop, left + kTickSpacing * k, kCentreTickBottom);
    const int cx = left + width / 2;
    // The end pixel is left out, so a tick covers cx - 2 to cx + 2, five pixels centred on cx.
    for (int y = 0; y < kPictureBottom; y += kTickSpacing) strokes.add(cx - 2, y, cx + 3, y);
    painter.setPen(SolidPen(GridColour(g_settings.background)));
    strokes.draw(painter);
}

}  // namespace

void DrawGridAndLines(QPainter& painter) {
    const T_ssDrives_& r = g_drives;
    const DisplayState& d = g_display;
    const int left = r.ScreenLeft, right = r.ScreenRight;
    // An empty or reversed range skips the grid alone; the measurement lines below do not depend
    // on it.
    if (right > left) drawGrid(painter, left, right);

    // The line the arrow keys move is dashed.
    const bool line2Moved = (d.cursorFlags & 1) != 0;
    painter.setPen(line2Moved ? SolidPen(kHorizontal1Colour) : DashedPen(kHorizontal1Colour));
    painter.drawLine(left, d.hCursorY[0], right, d.hCursorY[0]);
    painter.setPen(line2Moved ? DashedPen(kHorizontal2Colour) : SolidPen(kHorizontal2Colour));
    painter.drawLine(left, d.hCursorY[1], right, d.hCursorY[1]);

    const bool vertical2Moved = (d.cursorFlags & 2) != 0;
    if (g_spectrumPeriods.spectrumPeriodPx == 0) {
        painter.setPen(vertical2Moved ? SolidPen(kVertical1Colour) : DashedPen(kVertical1Colour));
        painter.drawLine(r.TriggerX, 0, r.TriggerX, kPictureBottom);
    }
    painter.setPen(vertical2Moved ? DashedPen(kVertical2Colour) : SolidPen(kVertical2Colour));
    painter.drawLine(d.vCursor2X, 0, d.vCursor2X, kPictureBottom);
}

}  // namespace norvi
