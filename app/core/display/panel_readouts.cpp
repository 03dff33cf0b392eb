#include "core/display/panel_readouts.h"

#include "core/display/panel_values.h"
#include "core/display/period_text.h"
#include "core/state/display_state.h"

namespace norvi {

HintTaken g_hintTaken;

int TakeHintText(int flag, const char*& out) {
    if (flag != 0 || g_display.hintText == g_hintTaken.last) return 0;
    g_hintTaken.last = g_display.hintText;
    out = g_display.hintText;
    return 1;
}

// Rows 0 to 20 into the panel's members, the period row into the period pane, the
// frequency row into the "Freq" member, then the hint. The panel is reported changed
// only when a member's text changed, so its fields are not set again to the same texts.
ReadoutChanges RefreshReadouts(std::array<std::string, 12>& members, std::string& periodPane, const char*& hint) {
    static_assert(kPanelMembers == 12);
    ReadoutChanges changes;
    // Kept between ticks, so that copying the texts reuses its storage.
    static PanelMembers before;
    before = members;
    for (int row = 0; row <= kTriggerRow; ++row) {
        PanelValue value;
        if (ComputePanelValue(row, value) == 1) FormatPanelText(row, value, members);
    }
    PanelValue value;
    if (ComputePanelValue(kPeriodRow, value) == 1) {
        FormatPeriod(value.value, value.aux1, 1);
        periodPane = periodText;
        changes.periodPane = true;
    }
    value = {};
    if (ComputePanelValue(kFrequencyRow, value) == 1) {
        FormatPeriod(value.value, value.aux1, 0);
        members[kFrequencyMember] = periodText;
    }
    changes.panel = members != before;
    changes.hint = TakeHintText(0, hint) == 1;
    return changes;
}

}  // namespace norvi
