#pragma once
// The values behind the regulator panel's texts and the period pane, row by row, with
// the memory of what was shown last, and the panel texts made from them. Qt-free; the
// main frame's 100 ms timer calls them through RefreshReadouts.

#include <array>
#include <cstdint>
#include <string>

namespace norvi {

/// Rows: 10 + c the "v" field of channel c, 18 "mS/Div", 19 "CH2-CH1", 20 "  Trig",
/// 30 the period pane, 31 "Freq".
inline constexpr int kChannelRows = 10;
inline constexpr int kTimebaseRow = 18;
inline constexpr int kDiffRow = 19;
inline constexpr int kTriggerRow = 20;
inline constexpr int kPeriodRow = 30;
inline constexpr int kFrequencyRow = 31;

/// The panel's text members: 0 "mS/Div", 1..8 the channels' "v", 9 "  Trig", 10
/// "CH2-CH1", 11 "Freq".
inline constexpr int kPanelMembers = 12;
inline constexpr int kFrequencyMember = 11;
using PanelMembers = std::array<std::string, kPanelMembers>;

struct PanelValue {
    int32_t value = 0;
    int32_t aux1 = 0;
    int32_t aux2 = 0;
    int32_t channel = 0;
    int32_t digital = 0;
    int32_t bit = 0;
    int32_t port = 0;
};

/// What the rows showed last; empty at start, so every text is written on the first
/// tick. A test resets it with g_panelShown = {}.
struct PanelShown {
    bool timebaseShown = false;
    int32_t timebase = 0;
    bool periodShown = false;
    int32_t periodIndex = 0, periodDistance = 0;
    bool frequencyShown = false;
    int32_t frequencyIndex = 0, frequencyPeriod = 0;
};
extern PanelShown g_panelShown;

/// The row's values into out; 1 when its text must be refreshed, 0 when nothing changed
/// or the row is not used (0..9, 21..29).
int ComputePanelValue(int row, PanelValue& out);
/// The text of rows 10..20 into its member.
void FormatPanelText(int row, const PanelValue& value, PanelMembers& members);
/// The time base index the read-outs show: TimeSizeAdj while live, else TimeSizeOnLock.
int ShownTimebase();

}  // namespace norvi
