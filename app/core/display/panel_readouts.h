#pragma once
// The read-outs outside the picture, refreshed on every tick of the main frame's timer:
// the regulator panel's text members, the period/frequency pane and the hint pane.

#include <array>
#include <string>

namespace norvi {

/// What one refresh changed, so the window side copies only that.
struct ReadoutChanges {
    bool panel = false;       // members changed: copy them into the panel's fields
    bool periodPane = false;  // periodPane changed
    bool hint = false;        // hint is a new text for the hint pane
};

/// The panel rows into members (members[11] is "Freq"), the period row into periodPane,
/// then the hint.
ReadoutChanges RefreshReadouts(std::array<std::string, 12>& members, std::string& periodPane, const char*& hint);
/// 1 with out = hintText when flag is 0 and hintText is another text than the one taken
/// last; else 0.
int TakeHintText(int flag, const char*& out);

/// The hint taken last; a test resets it with g_hintTaken = {}.
struct HintTaken {
    const char* last = nullptr;
};
extern HintTaken g_hintTaken;

}  // namespace norvi
