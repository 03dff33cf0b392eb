/*
 * Computes the picture's text read-outs and their places from the cursors, the sample ring and the
 * settings. ComputeVoltsReadout measures between the two horizontal cursors, moves the volts and
 * factor elements along and fills the four texts. LegendLine divides by the current channel's
 * custom divisor as stored, so SanitiseCustomScaling has to run before it. PointerRingPosition
 * relies on the window points and zoom already being set in g_trace.
 */
#include "core/display/picture_readouts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/display/format_fixed.h"
#include "core/display/marker_elements.h"
#include "core/display/sample_scale.h"
#include "core/display/trace_points.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/model_globals.h"
#include "core/state/model_settings.h"
#include "core/state/picture_geometry.h"
#include "core/state/program_globals.h"
#include "core/state/readout_state.h"
#include "core/state/wrap_math.h"

namespace norvi {
namespace {

constexpr int32_t kReadoutLowestY = 484;
constexpr int32_t kReadoutAboveLine = 16;
constexpr int32_t kVoltsLeftOfFactor = 130;
constexpr int32_t kCustomRightOfProduct = 150;

// Appends text to a fixed buffer, cut off at its end.
void append(ReadoutText& out, std::string_view text) {
    // out must already be terminated, since strlen finds where to go on. It is a reference to the
    // whole array, so sizeof gives 128 and at most 127 characters fit.
    const size_t length = std::strlen(out);
    const size_t n = std::min(text.size(), sizeof out - 1 - length);
    std::memcpy(out + length, text.data(), n);
    out[length + n] = '\0';
}

// "%d v", or "%d " and the unit: the number read-out of channel c.
void unitFormat(int c, ReadoutText& out, const char* head) {
    out[0] = '\0';
    append(out, head);
    const std::string_view unit = CustomUnits(c);
    append(out, unit.empty() ? std::string_view("%d v") : std::string_view("%d "));
    append(out, unit);
}

// A read-out value as the formatter takes it: kept inside 32 bits.
int32_t readoutValue(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void SanitiseCustomScaling() {
    const int c = CurrentSlot();
    const uint32_t most = uint32_t(g_model.maxMultiple);
    for (uint32_t* v : {&g_settings.customMultiple[c], &g_settings.customDivisor[c]})
        if (*v == 0 || *v > most) *v = 1;
}

void ComputeVoltsReadout(VoltsReadout& out) {
    const T_ssDrives_& r = g_drives;
    const DisplayState& d = g_display;
    const int c = CurrentSlot();
    out.channel = c;
    out.shown = (d.cursorFlags & 1) != 0 && (r.ChannelShown[c] & 1) != 0;
    SetElementActive(kVoltsElement, out.shown);
    SetElementActive(kFactorElement, out.shown);
    // Both elements are inactive by now; the texts and positions in out keep their old content.
    if (!out.shown) return;

    const int32_t mv = readoutValue(ReadoutMillivolts(c, sub32(d.hCursorY[0], d.hCursorY[1]), 0));
    // Attached, the text sits 16 pixels above the second line: a line at 10 gives -6, held to 0,
    // and one at 600 gives 584, held to 484. Detached, it keeps the volts element's own y.
    int32_t y = g_readout.readoutDetached ? ScreenElementTable[kVoltsElement].y : d.hCursorY[1] - kReadoutAboveLine;
    if (y < 0) y = 0;
    if (y >= kReadoutLowestY) y = kReadoutLowestY;
    ScreenElementTable[kVoltsElement].y = y;
    ScreenElementTable[kFactorElement].y = y;
    out.y = y;

    // The factor box anchors the row: with x = 300 and width 60 the volts go to 170, the product
    // to 360 and the custom text to 510.
    const ScreenElement& factorBox = ScreenElementTable[kFactorElement];
    out.voltsX = factorBox.x - kVoltsLeftOfFactor;
    out.factorX = factorBox.x;
    out.productX = factorBox.x + factorBox.width;
    out.customX = out.productX + kCustomRightOfProduct;

    ReadoutText format;
    unitFormat(c, format, "");
    FormatFixed(0, 3, out.volts, format, mv);
    const int32_t factor = FactorValue(r.FactorIndex[c]);
    std::snprintf(out.factor, sizeof out.factor, " x %d ", int(factor));
    unitFormat(c, format, "= ");
    FormatFixed(0, 3, out.product, format, mul32(factor, mv));

    out.custom[0] = '\0';
    const std::string_view title = CustomTitle(c);
    if (c < r.ChannelCount && r.DigitalChannel[c] == 0 && !title.empty()) {
        format[0] = '\0';
        append(format, title);
        append(format, " = %d ");
        if (const std::string_view unit = CustomUnits(c); !unit.empty()) {
            append(format, "(");
            append(format, unit);
            append(format, ")");
        }
        FormatFixed(0, 3, out.custom, format, readoutValue(CustomChannelValue(c, mv, 0)));
    }
}

void LegendLine(int c, ReadoutText& out) {
    std::snprintf(out, sizeof out, "CH%d: ", (c & 7) + 1);
    append(out, CustomTitle(c));
    const std::string_view unit = CustomUnits(c);
    if (unit.empty()) return;
    // Every line converts with the current channel's pair, the one kept sane each frame.
    const int current = CurrentSlot();
    // A per-division value needs no custom add or subtract, as a constant offset cancels out.
    // Multiplying before dividing keeps the fraction: 500 x 3 / 2 = 750.
    const uint32_t perDivision = uint32_t(mul32(VoltsPerDivMv(c), VoltsMultiple()));
    const uint32_t v = perDivision * g_settings.customMultiple[current] / g_settings.customDivisor[current];
    ReadoutText number;
    FormatFixed(1, 3, number, "%d ", int32_t(v));
    append(out, " (");
    append(out, number);
    append(out, unit);
    append(out, "/div) ");
}

void ValueLine(int c, ReadoutText& out) {
    const T_ssDrives_& r = g_drives;
    const int slot = c & 7;
    // WindowEnd lies one past the newest sample; the mask turns an end of 0 into the ring's last
    // position.
    const int code = r.Ring[slot][(r.WindowEnd[slot] - 1) & kRingMask];
    const int32_t v = code >= 2 ? code - 2 : code;
    // Code 52 gives v = 50; at 100 mV per division that is 100 mV with 50 levels to a division and
    // 200 mV with 25, before the multiple and the factor.
    const int32_t perLevel = (uint32_t(r.LevelScaleMask) >> slot & 1) ? 25 : 50;
    const int32_t mv = mul32(div32(mul32(mul32(VoltsPerDivMv(slot), VoltsMultiple()), v), perLevel),
                             FactorValue(r.FactorIndex[slot]));
    FormatMillivolts(out, mv, "%dmV", "%dv");
}

void LaneLabel(int c, int k, char (&out)[3]) {
    out[0] = PortLetter(g_display.digitalPort[c & 7]);
    out[1] = char('1' + (k % kDigitalLanes));
    out[2] = '\0';
}

void TestModeLine(ReadoutText& out) {
    std::snprintf(out, sizeof out, "([Q]Close) working in test model [Z] [X] select model: %d / %d",
                  g_display.testModel, g_display.testModelCount);
}

uint32_t PointerRingPosition(int c) {
    const int32_t width = sub32(g_drives.ScreenRight, g_drives.ScreenLeft);
    const int32_t m = g_display.pointerX < kPictureRightX ? g_display.pointerX : kPictureRightX;
    const int32_t left = sub32(kPictureRightX, m);
    const int32_t n = g_trace.windowPoints;
    const int32_t z = g_trace.windowZoom;
    // x counts samples back from the window's end, left x zoom / 100 x points / width: 400 pixels
    // of 800 at zoom 100 with 2000 points give 1000. Larger zooms divide earlier and lose some
    // precision.
    int32_t x;
    // The order of the products keeps each size of zoom inside 32 bits.
    if (z >= 100000)
        x = mul32(div32(mul32(z / 100, left), width), n);
    else if (z >= 10000)
        x = div32(mul32(mul32(z / 100, left), n), width);
    else
        x = div32(mul32(div32(mul32(left, z), 100), n), width);
    // The unsigned subtraction may wrap below 0; the mask brings the result back into the ring.
    return (g_drives.WindowEnd[c & 7] - uint32_t(x)) & kRingMask;
}

}  // namespace norvi
