#pragma once
// The Spectrum menu's items CH1..CH8 (ids 32866..32873): each switches the spectrum of
// its channel on or off and says so in the hint line; an item is enabled for a channel
// the device has that is not digital, and ticked while the channel's spectrum is on.

#include <cstdint>

namespace norvi {

inline constexpr uint32_t kSpectrumFirstId = 32866;
inline constexpr uint32_t kSpectrumLastId = 32873;

/// spectrumOn of channel id - 32866 becomes 1 if it was 0, else 0; hint 117 (now on) or 118.
void SpectrumCommand(uint32_t id);
/// Enabled while the channel is below ChannelCount and not digital; ticked while its
/// spectrum's bit 0 is set.
int SpectrumCommandState(uint32_t id);

}  // namespace norvi
