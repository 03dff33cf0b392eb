/*
 * Read-only answers about one channel, computed at each call from the settings, the display state
 * and the drive record. Nothing is cached, and channel numbers are brought into range before they
 * index a table.
 */
#include "core/state/channel_scale.h"

#include <cstring>

#include "common/relaxed.h"

#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr int kPortLetters = 10;

// An outside number falls back to slot 0 here, whereas channel wraps: 9 becomes slot 0 but channel
// 1.
int slot(int c) { return c >= 0 && c < kChannelSlots ? c : 0; }
int channel(int c) { return c & 7; }

// A full field may lack its NUL, hence the bound; the view points into the caller's array and
// copies nothing.
std::string_view bounded(const char (&text)[16]) { return {text, strnlen(text, sizeof text)}; }

}  // namespace

int32_t VoltsPerDivMv(int c) {
    const int32_t extent = g_drives.HeightExtent[slot(c)];
    return g_display.voltsIndexed ? VoltsValue(extent) : extent;
}

int32_t VoltsMultiple() { return loadRelaxed(g_drives.DisplayVoltageMultiple); }

int32_t ProbeFactorOf(int c) {
    const int32_t factor = g_settings.probeFactor[slot(c)];
    return factor < 1 ? 1 : factor;
}

Colour ChannelDrawColour(int c) {
    const bool faded = (g_settings.spectrumOn[slot(c)] & 1) != 0;
    return ChannelColour(faded, g_settings.background, channel(c));
}

char PortLetter(int port) { return char('A' + (port >= 0 && port < kPortLetters ? port : kPortLetters - 1)); }

int CurrentSlot() { return slot(g_drives.CurrentChannel); }

std::string_view CustomTitle(int c) { return bounded(g_settings.customTitle[slot(c)]); }

std::string_view CustomUnits(int c) { return bounded(g_settings.customUnits[slot(c)]); }

bool ChannelAcquiring(int c) {
    // The range check comes first because a negative shift is undefined. With a mask of 5, channel
    // 2 gives 5 >> 2 = 1, so it is acquiring.
    return c >= 0 && c < kChannelSlots && (uint32_t(g_drives.ChDisplayEnStatusFormMcu) >> c & 1) != 0;
}

bool RecordLive() { return (g_drives.RunFlags & 1) != 0; }

int ChannelsInUse() { return g_drives.ChannelCount < 0 ? 0 : g_drives.ChannelCount > kMaxChannels ? kMaxChannels : g_drives.ChannelCount; }

}  // namespace norvi
