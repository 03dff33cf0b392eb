#include "display/panel_readouts.h"

#include "display/display_state.h"

namespace norvi {

HintTaken g_hintTaken;

int TakeHintText(int flag, const char*& out) {
    if (flag != 0 || g_display.hintText == g_hintTaken.last) return 0;
    g_hintTaken.last = g_display.hintText;
    out = g_display.hintText;
    return 1;
}

// The panel and period rows are computed with the frequency measurement; until then the
// fields keep their captions.
ReadoutChanges RefreshReadouts(std::array<std::string, 12>&, std::string&, const char*& hint) {
    ReadoutChanges changes;
    changes.hint = TakeHintText(0, hint) == 1;
    return changes;
}

}  // namespace norvi
