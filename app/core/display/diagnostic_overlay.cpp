/*
 * Rebuilds a fixed table of positioned text lines from the drive record, display state, settings
 * and pointer state. BuildDiagnosticOverlay empties the table and then appends line by line; each
 * text passes through add, which formats it straight into the next free item. The device info,
 * request frame and trace lines are copied to locals first, so the length tested and the bytes
 * printed come from the same copy.
 */
#include "core/display/diagnostic_overlay.h"

#include <cstdarg>
#include <cstdio>

#include "common/relaxed.h"
#include "core/display/format_fixed.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_globals.h"
#include "core/state/model_settings.h"
#include "core/state/pointer_state.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr int kLeft = 25;
constexpr int kTraceLinesTop = 305;
constexpr int kLineSpacing = 20;

// Once the table is full, further texts are dropped without notice. A text longer than an item is
// cut off and still terminated by vsnprintf.
__attribute__((format(printf, 4, 5))) void add(DiagnosticOverlay& o, int x, int y, const char* format, ...) {
    if (o.count >= kOverlayRoom) return;
    OverlayItem& item = o.items[o.count++];
    item.x = x;
    item.y = y;
    va_list args;
    va_start(args, format);
    std::vsnprintf(item.text, sizeof item.text, format, args);
    va_end(args);
}

// The link's counters the overlay shows in one line: data blocks begun and validated,
// status replies passed and failed, sample bytes received, the stream's channel pointer,
// the bit rate and the port number.
void counters(DiagnosticOverlay& o, int y) {
    const T_ssDrives_& r = g_drives;
    add(o, kLeft, y, "%d--%d--%d--%d--%d--%d--%d--%d", int(r.PendingBlocks), int(r.GoodBlocks), int(r.GoodReplies),
        int(r.BadReplies), int(r.ComDataCount), int(r.StreamChannel), int(loadRelaxed(r.BaudRate)),
        int(loadRelaxed(r.ComPort)));
}

void linkBytes(DiagnosticOverlay& o) {
    const T_ssDrives_& r = g_drives;
    uint8_t info[sizeof r.DeviceInfo];
    copyRelaxed(info, r.DeviceInfo, sizeof info);
    // info[1] is the index of the last byte shown, itself included: 3 prints info[0] to info[3] at
    // x 25, 49, 73 and 97. The second test keeps k inside the copy.
    for (int k = 0; k <= info[1] && k < int(sizeof info); ++k) add(o, kLeft + 24 * k, 125, "%02X ", info[k]);
    uint8_t request[sizeof r.RequestFrame];
    copyRelaxed(request, r.RequestFrame, sizeof request);
    // request[0] is left out, so request[1] stands at the left edge; a value of 4 there prints
    // bytes 1 to 4.
    for (int k = 1; k <= request[1] && k < int(sizeof request); ++k) add(o, kLeft + 30 * (k - 1), 145, "%d ", request[k]);
    // The first reply byte is both the count and the first byte printed, held within 0..7. With 3,
    // the bytes stand at x 25, 55 and 85, and the two totals follow at 145 and 265.
    const int replies = r.ReplyBytes[0] < 0 ? 0 : r.ReplyBytes[0] > 7 ? 7 : r.ReplyBytes[0];
    for (int k = 0; k < replies; ++k) add(o, kLeft + 30 * k, 165, "%d ", int(r.ReplyBytes[k]));
    add(o, 55 + 30 * replies, 165, "( %d ", int(r.GoodReplies));
    add(o, 175 + 30 * replies, 165, "/ %d )", int(r.BadReplies));
    char dump[3 * sizeof r.ComData + 1];
    add(o, kLeft, 185, "ComData[%d] %s", int(r.ComDataCount), HexDump(r.ComData, int(sizeof r.ComData), dump, sizeof dump));
}

}  // namespace

bool DiagnosticOverlayShown() { return (g_drives.DiagFlags & 3) == 3; }

void BuildDiagnosticOverlay(DiagnosticOverlay& o) {
    const T_ssDrives_& r = g_drives;
    const DisplayState& d = g_display;
    const int c = CurrentSlot();
    // Only the count is reset; old texts remain in the items beyond it, so a reader must stop at
    // count.
    o.count = 0;
    add(o, kLeft, 5, "DipNumber: %d", int(r.DipNumber[0]));
    add(o, kLeft, 25, "TimeSizeAdj/TimeSizeOnLock: %d/%d", int(r.TimeSizeAdj), int(r.TimeSizeOnLock));
    add(o, kLeft, 45, "HeightExtent[%d]:%d", c, int(r.HeightExtent[c]));
    add(o, kLeft, 65, "fps:%d", d.framesPerSecond);
    add(o, kLeft, 85, "ChDisplayEnStatusFormMcu:%X", unsigned(r.ChDisplayEnStatusFormMcu));
    const int cycle = g_settings.MinDataCyc;
    add(o, kLeft, 105, "MinDataCyc+(Adj):%d+(%d)=%d", cycle, int(g_model.cycleAdjust), cycle + int(g_model.cycleAdjust));
    linkBytes(o);
    add(o, kLeft, 205, "l: %d r: %d t: %d b: %d x: %d y: %d", d.clientRect.left, d.clientRect.right, d.clientRect.top,
        d.clientRect.bottom, g_pointer.clientX, g_pointer.clientY);
    counters(o, 225);
    add(o, kLeft, 245, "DisplayVoltageMultiple: %d", int(loadRelaxed(r.DisplayVoltageMultiple)));
    add(o, kLeft, 265, "ClockConnectHardware: %d", int(r.ClockConnectHardware));
    add(o, kLeft, 285, "PointComData:[%d] %d", c, int(r.PointComData[c]));
    for (int k = 0; k < kTraceLines; ++k) {
        char line[kTraceLineSize];
        copyRelaxed(line, r.TraceText[k], sizeof line);
        // The copied text need not contain a NUL, and "%s" would then read past the array.
        line[sizeof line - 1] = '\0';
        add(o, kLeft, kTraceLinesTop + kLineSpacing * k, "%d: %s", k, line);
    }
    // Input the serial port could not keep, as its driver counted it (none on a pseudo-terminal).
    add(o, kLeft, kTraceLinesTop + kLineSpacing * kTraceLines, "Lost input: %u overrun, %u framing",
        unsigned(r.LinkInfo.InputOverruns), unsigned(r.LinkInfo.InputFramingErrors));
}

}  // namespace norvi
