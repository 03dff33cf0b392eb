/*
 * Turns a menu id into a channel index and applies it to g_settings.spectrumOn, which the toggle
 * writes and the state query reads back; ids outside the range change nothing and report 0.
 */
#include "core/commands/spectrum_command.h"

#include "core/commands/command_table.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr int kSpectrumOnHint = 117;
constexpr int kSpectrumOffHint = 118;

// Channel of an id of the range; -1 outside it.
int channelOf(uint32_t id) { return id >= kSpectrumFirstId && id <= kSpectrumLastId ? int(id - kSpectrumFirstId) : -1; }

}  // namespace

void SpectrumCommand(uint32_t id) {
    const int n = channelOf(id);
    if (n < 0) return;
    int32_t& on = g_settings.spectrumOn[n];
    on = on == 0 ? 1 : 0;
    g_display.hintText = TextEntry(on ? kSpectrumOnHint : kSpectrumOffHint);
}

int SpectrumCommandState(uint32_t id) {
    const int n = channelOf(id);
    if (n < 0) return 0;
    // The count test comes first so that DigitalChannel is read only for a channel below
    // ChannelCount.
    const bool enabled = n < g_drives.ChannelCount && g_drives.DigitalChannel[n] == 0;
    if (!enabled) return 0;
    return kCommandEnabled | ((g_settings.spectrumOn[n] & 1) ? kCommandTicked : 0);
}

}  // namespace norvi
