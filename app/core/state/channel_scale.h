#pragma once
// What the picture and the read-outs need to know of one channel: its volts per division
// in millivolts, its probe factor, its drawing colour, its digital port letter and its
// custom title and unit. Channel numbers outside 0..7 are kept to valid indices.

#include <cstdint>
#include <string_view>

#include "core/state/display_tables.h"

namespace norvi {

/// Volts per division of channel c in mV: the voltsTable entry of HeightExtent[c] for
/// indexed models, else HeightExtent[c] itself (DisplayVoltageMultiple not applied).
int32_t VoltsPerDivMv(int c);
/// DisplayVoltageMultiple (the port search writes it during start-up).
int32_t VoltsMultiple();
/// probeFactor[c]; a factor below 1 counts as 1.
int32_t ProbeFactorOf(int c);
/// Channel c's colour on the current background, faded while its spectrum is on.
Colour ChannelDrawColour(int c);
/// Port letter "A".."J" of a digital port index 0..9 (digitalPort of a channel); any
/// other index reads "J".
char PortLetter(int port);
/// CurrentChannel as a slot index: 0..8, and 0 for a value outside.
int CurrentSlot();
/// customTitle[c] up to its NUL or its 16 bytes.
std::string_view CustomTitle(int c);
/// customUnits[c] up to its NUL or its 16 bytes.
std::string_view CustomUnits(int c);
/// Whether channel c (0..8) is 0..8 and has its bit set in ChDisplayEnStatusFormMcu.
bool ChannelAcquiring(int c);
/// RunFlags bit 0: live acquisition.
bool RecordLive();
/// ChannelCount as an index bound, 0..8 (a capture file or a device may report anything).
int ChannelsInUse();

}  // namespace norvi
