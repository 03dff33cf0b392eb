/*
 * Turns the record and display state into the panel's numbers and texts. ComputePanelValue fills a
 * PanelValue for a row and tells whether its text is due; FormatPanelText then writes rows 10 to
 * 20 into their members. The time base, period and frequency rows compare with g_panelShown and,
 * when nothing changed, return 0 without touching the value, so a caller must format only after a
 * 1. Channel, difference and trigger rows keep no memory and return 1 on every call.
 */
#include "core/display/panel_values.h"

#include <cstdio>

#include "core/display/format_fixed.h"
#include "core/display/period_text.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/spectrum_periods.h"
#include "core/state/wrap_math.h"

namespace norvi {

PanelShown g_panelShown;

namespace {

// Row and member order differ: trigger row 20 goes to member 9 and difference row 19 to member 10.
// Channel row 12 gives 1 + 12 - 10 = 3. The period and frequency rows give -1, which
// FormatPanelText drops.
int memberOfRow(int row) {
    if (row == kTimebaseRow) return 0;
    if (row >= kChannelRows && row < kChannelRows + kMaxChannels) return 1 + row - kChannelRows;
    if (row == kTriggerRow) return 9;
    if (row == kDiffRow) return 10;
    return -1;
}

// aux1 tells a digital channel (1) from an analogue one (0). The probe factor is not in the value
// yet; FormatPanelText multiplies it in.
void channelRow(int c, PanelValue& out) {
    const T_ssDrives_& r = g_drives;
    if (c >= r.ChannelCount) {
        // The other fields stay as passed in; FormatPanelText tests the channel count before it
        // reads aux1.
        out.value = 0;
    } else if (r.DigitalChannel[c] != 0) {
        out.value = out.bit = r.DigitalBit[c];
        out.aux1 = 1;
        out.port = g_display.digitalPort[c];
    } else {
        out.value = mul32(VoltsPerDivMv(c), VoltsMultiple());
        out.aux1 = 0;
    }
}

void triggerRow(PanelValue& out) {
    const T_ssDrives_& r = g_drives;
    // This indexes the per-channel arrays below, so a number out of range falls back to slot 0.
    const int t = r.TriggerChannel >= 0 && r.TriggerChannel < kMaxChannels ? r.TriggerChannel : 0;
    const int32_t level = r.TriggerLevel[t];
    int32_t v;
    // At 100 mV per division, level 26 gives 25 x 100 / 50 = 50 mV with the channel's bit clear;
    // with it set and an offset of 5 it gives 20 x 100 / 25 = 80 mV.
    if (uint32_t(r.LevelScaleMask) >> t & 1)
        v = div32(mul32(sub32(level - 1, r.ChannelOffset[t]), VoltsPerDivMv(t)), 25);
    else
        v = div32(mul32(level - 1, VoltsPerDivMv(t)), 50);
    out.value = mul32(v, VoltsMultiple());
    out.aux1 = (r.TriggerEnable[t] & 1) && (r.ChannelShown[t] & 1) ? 1 : 0;
    out.aux2 = r.TriggerEdge[t] != 0 ? 1 : 0;
    out.channel = r.TriggerChannel;
    out.digital = r.DigitalChannel[t];
    out.bit = r.DigitalBit[t];
    out.port = g_display.digitalPort[t];
}

// "%dmV" below 100 mV, else volts with up to three decimals.
void millivolts(std::string& text, int32_t mv, const char* millivoltFormat, const char* voltFormat) {
    char buffer[64];
    FormatMillivolts(buffer, mv, millivoltFormat, voltFormat);
    text = buffer;
}

void digitalName(std::string& text, int32_t port, int32_t bit) {
    text = PortLetter(port);
    text += char('1' + (bit & 7));
}

void triggerText(std::string& text, const PanelValue& v) {
    if (v.digital != 0) {
        digitalName(text, v.port, v.bit);
        text += v.aux1 == 0 ? " off" : v.aux2 ? " 0--1" : " 1--0";
        return;
    }
    char head[16];
    std::snprintf(head, sizeof head, "CH%d ", int(v.channel) + 1);
    std::string level;
    if (v.aux1 == 0)
        level = "Trig off";
    else if (v.aux2)
        millivolts(level, v.value, "%dmV Up", "%dv Up");
    else
        millivolts(level, v.value, "%dmV Down", "%dv Down");
    text = head + level;
}

}  // namespace

int ShownTimebase() { return RecordLive() ? g_drives.TimeSizeAdj : g_drives.TimeSizeOnLock; }

int ComputePanelValue(int row, PanelValue& out) {
    PanelShown& shown = g_panelShown;
    if (row >= kChannelRows && row < kChannelRows + kMaxChannels) {
        channelRow(row - kChannelRows, out);
        return 1;
    }
    switch (row) {
    case kTimebaseRow: {
        const int index = ShownTimebase();
        // The flag is needed because index 0 equals the field's start value and would otherwise
        // pass as already shown.
        if (shown.timebaseShown && shown.timebase == index) return 0;
        shown.timebaseShown = true;
        shown.timebase = out.value = index;
        return 1;
    }
    case kDiffRow: {
        const int a = g_drives.DiffChannelA & 7;
        const int b = g_drives.DiffChannelB & 7;
        // The numbers are stored swapped and counted from 1, so A = 0 and B = 1 read CH2-CH1.
        out.aux2 = a + 1;
        out.aux1 = b + 1;
        out.value = (g_drives.DiffOn & 1) && ChannelAcquiring(a) && ChannelAcquiring(b) ? 1 : 0;
        return 1;
    }
    case kTriggerRow: triggerRow(out); return 1;
    case kPeriodRow: {
        const int index = ShownTimebase();
        const int32_t spectrum = g_spectrumPeriods.spectrumPeriodPx;
        // A spectrum period, when there is one, replaces the cursor's distance from the trigger.
        // That distance is negative with the cursor left of the trigger.
        const int32_t distance = spectrum != 0 ? spectrum : sub32(g_display.vCursor2X, g_drives.TriggerX);
        if (shown.periodShown && shown.periodIndex == index && shown.periodDistance == distance) return 0;
        shown.periodShown = true;
        shown.periodIndex = out.value = index;
        shown.periodDistance = out.aux1 = distance;
        return 1;
    }
    case kFrequencyRow: {
        const int index = ShownTimebase();
        const int32_t period = g_spectrumPeriods.markerPeriodPx;
        if (shown.frequencyShown && shown.frequencyIndex == index && shown.frequencyPeriod == period) return 0;
        shown.frequencyShown = true;
        shown.frequencyIndex = out.value = index;
        shown.frequencyPeriod = out.aux1 = period;
        return 1;
    }
    default: return 0;
    }
}

void FormatPanelText(int row, const PanelValue& v, PanelMembers& members) {
    const int member = memberOfRow(row);
    if (member < 0) return;
    std::string& text = members[size_t(member)];
    if (row >= kChannelRows && row < kChannelRows + kMaxChannels) {
        const int c = row - kChannelRows;
        if (c >= g_drives.ChannelCount)
            text.clear();
        else if (v.aux1 == 1)
            digitalName(text, v.port, v.bit);
        else
            millivolts(text, mul32(v.value, ProbeFactorOf(c)), "%dmV", "%dv");
        return;
    }
    if (row == kTimebaseRow) {
        char label[32];
        TimebaseLabel(v.value, label, sizeof label);
        text = label;
    } else if (row == kDiffRow) {
        char diff[32];
        if (v.value == 1)
            std::snprintf(diff, sizeof diff, "CH%d-CH%d", int(v.aux1), int(v.aux2));
        else
            std::snprintf(diff, sizeof diff, "(A-B)Off");
        text = diff;
    } else if (row == kTriggerRow) {
        triggerText(text, v);
    }
}

}  // namespace norvi
