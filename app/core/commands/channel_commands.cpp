#include "core/commands/channel_commands.h"

#include <iterator>

#include "core/commands/hint.h"
#include "core/control/run_toggles.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/program_globals.h"
#include "core/state/wrap_math.h"

namespace norvi {
namespace {

// Hints, by text entry.
constexpr int kHintVoltsUp = 33;
constexpr int kHintVoltsDown = 34;
constexpr int kHintMeasureFirst = 52;  // 52..55 for the modes 0..3
constexpr int kHintTriggerOn = 60;
constexpr int kHintTriggerOff = 61;
constexpr int kHintChannelOn = 67;
constexpr int kHintChannelOff = 68;
constexpr int kHintTriggerTooSlow = 80;
constexpr int kHintChannelDisabled = 88;
constexpr int kHintDigitalBit = 90;
constexpr int kHintDigitalMeasure = 91;
constexpr int kHintDigitalTriggerOn = 92;
constexpr int kHintDigitalChannelOn = 93;
constexpr int kHintVoltsGear = 94;

constexpr int kHighestDigitalBit = 6;
// Millivolt steps of the volts buttons on models without a volts table.
constexpr int32_t kVoltsSnap[] = {2, 5, 10, 20, 25, 40, 50, 80, 100, 200, 400};
constexpr int32_t kLowestMillivolts = 2;

bool shown(int c) { return (g_drives.ChannelShown[c] & 1) != 0; }
bool digital(int c) { return g_drives.DigitalChannel[c] != 0; }
bool triggerOn(int c) { return (g_drives.TriggerEnable[c] & 1) != 0; }
bool triggerTooSlow() { return g_drives.TimeSizeAdj >= kFirstUntriggeredTimebase; }
// A channel number of the record as an array index (files and devices may give anything).
bool isSlot(int c) { return c >= 0 && c < kChannelSlots; }

// The snap table's neighbours around value: the first pair with T[i] < value < T[i+1].
// Down moves value to T[i], up to T[i+1]; a value on an entry or outside stays.
int32_t snapped(int32_t value, int direction) {
    for (size_t i = 0; i + 1 < std::size(kVoltsSnap); ++i)
        if (kVoltsSnap[i] < value && value < kVoltsSnap[i + 1]) return direction < 0 ? kVoltsSnap[i] : kVoltsSnap[i + 1];
    return value;
}

int32_t steppedMillivolts(int32_t value, int direction) {
    const int32_t limit = g_drives.VoltsSpec;
    if (direction < 0) {
        if (value != 0) value = sub32(value, 1);
        value = snapped(value, direction);
        return value < kLowestMillivolts ? kLowestMillivolts : value;
    }
    value = add32(value, 1);
    if (value >= limit) value = limit;
    value = snapped(value, direction);
    return value >= limit ? limit : value;
}

}  // namespace

void ShowChannel(int n) {
    T_ssDrives_& r = g_drives;
    if (!isSlot(n)) return;
    if (n < r.ChannelCount) r.ChannelShown[n] = ~r.ChannelShown[n];
    if (shown(n)) {
        r.CurrentChannel = n;
        SetHint(digital(n) ? kHintDigitalChannelOn : kHintChannelOn);
        return;
    }
    SetHint(kHintChannelOff);
    const int count = ChannelsInUse();
    if (r.CurrentChannel != n || count <= 0) return;
    // The next shown channel after n, wrapping: after count tries without one, n again.
    int c = n;
    for (int tried = 0; tried < count; ++tried) {
        c = c + 1 >= count ? 0 : c + 1;
        if (shown(c)) break;
    }
    r.CurrentChannel = c;
}

void SelectMeasurementMode(int k) {
    if (digital(CurrentSlot())) {
        SetHint(kHintDigitalMeasure);
        return;
    }
    g_display.measureMode = k;
    g_display.cursorFlags |= 1;  // the volts read-out and the automatic measurement on
    SetHint(kHintMeasureFirst + (k & 3));
}

void SelectTriggerChannel(int n) {
    T_ssDrives_& r = g_drives;
    if (!isSlot(n) || n >= r.ChannelCount) return;
    if (triggerOn(n)) {
        ToggleTrigger();  // only one channel triggers: n is the trigger channel, which goes off
        SetHint(kHintTriggerOff);
    } else if (triggerTooSlow()) {
        SetHint(kHintTriggerTooSlow);
    } else if (ChannelAcquiring(n)) {
        r.TriggerChannel = n;
        r.ChannelShown[n] = -1;
        r.CurrentChannel = n;
        ToggleTrigger();
        SetHint(digital(n) ? kHintDigitalTriggerOn : kHintTriggerOn);
    } else {
        SetHint(kHintChannelDisabled);
    }
}

void TriggerSwitch() {
    T_ssDrives_& r = g_drives;
    if (triggerTooSlow()) {
        if (isSlot(r.TriggerChannel) && triggerOn(r.TriggerChannel)) ToggleTrigger();
        SetHint(kHintTriggerTooSlow);
        return;
    }
    ToggleTrigger();
    const int t = r.TriggerChannel;
    if (isSlot(t) && triggerOn(t) && shown(t))
        SetHint(digital(t) ? kHintDigitalTriggerOn : kHintTriggerOn);
    else
        SetHint(kHintTriggerOff);
}

void VoltageStep(int n, int direction) {
    T_ssDrives_& r = g_drives;
    if (!isSlot(n)) return;
    if (r.CurrentChannel != n) {
        if (shown(n)) r.CurrentChannel = n;  // the first press selects, the next ones step
        return;
    }
    StepVolts(direction, n);
    if (shown(n)) r.CurrentChannel = n;
    if (digital(n))
        SetHint(kHintDigitalBit);
    else if (g_display.voltsIndexed)
        SetHint(kHintVoltsGear);
    else
        SetHint(direction < 0 ? kHintVoltsDown : kHintVoltsUp);
}

void ToggleEdge() {
    T_ssDrives_& r = g_drives;
    const int t = r.TriggerChannel;
    if (isSlot(t) && triggerOn(t) && shown(t)) r.TriggerEdge[t] = uint8_t(~r.TriggerEdge[t]);
}

int StepVolts(int direction, int c) {
    T_ssDrives_& r = g_drives;
    if (!isSlot(c) || c >= r.ChannelCount) return 0;
    if (digital(c)) {
        const int bit = r.DigitalBit[c] + (direction < 0 ? -1 : direction > 0 ? 1 : 0);
        r.DigitalBit[c] = uint8_t(bit < 0 ? 0 : bit > kHighestDigitalBit ? kHighestDigitalBit : bit);
        return 0;
    }
    if (r.FixedRange != 0) return 0;
    int32_t& extent = r.HeightExtent[c];
    if (g_display.voltsIndexed) {
        const int32_t highest = voltsTable.highestIndex;
        if (direction < 0 && extent > 1) --extent;
        if (direction > 0 && extent < highest) ++extent;
        if (extent > highest) extent = highest;
        return 1;
    }
    extent = steppedMillivolts(extent, direction);
    return 1;
}

}  // namespace norvi
