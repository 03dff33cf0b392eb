#pragma once
// The tables that turn setting indices into physical units and colours: time per
// division, the factor and volts/div tables (replaced per model by the model set-up),
// and the colours of background, grid, differential trace, digital-lane labels and
// channels. Every lookup keeps its index inside the table, since indices also arrive
// from capture files and settings files.

#include <cstdint>

namespace norvi {

// ---- Time base -------------------------------------------------------------------

/// Valid time base indices are 0 to kHighestTimebase.
inline constexpr int kHighestTimebase = 52;
/// Indices from here on are the slow (rolling) time bases of 4 x S seconds.
inline constexpr int kFirstSlowTimebase = 38;
/// Triggering is offered only below this index (100 ms per division).
inline constexpr int kFirstUntriggeredTimebase = 32;

/// S(38) to S(53): a slow time base is 4 x S seconds per division.
extern const int32_t kSlowTimebaseS[16];

/// S(index) for a slow time base (index clamped into 38..53); 1 below 38.
int32_t SlowTimebaseS(int index);
/// Mantissa 1, 2, 4 or 5 of a time base; indices from 38 use index 38 (4).
int timebaseMantissa(int index);
/// Decade of a time base (index div 4); indices from 38 use index 38 (9).
int timebaseDecade(int index);
/// Time per division in nanoseconds; the index is clamped into 0..53.
int64_t timebaseNs(int index);

// ---- Factors and volts per division ----------------------------------------------

inline constexpr int kFactorTableRoom = 17;
inline constexpr int kVoltsTableRoom = 40;

/// The factor steps in use and how many of them the factor commands may reach.
struct FactorTable {
    int32_t values[kFactorTableRoom] = {1, 2, 3, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000,
                                        10000, 20000, 50000, 100000};
    int32_t usable = 16;
};

/// Volts/div steps in mV for models with indexed volts/div, and the highest index.
struct VoltsTable {
    int32_t values[kVoltsTableRoom] = {10, 20, 40, 100, 200, 400, 1000, 2000, 4000, 10000};
    int32_t highestIndex = 9;
};

/// The factor table of the current model (initially the general one).
extern FactorTable factorTable;
/// The volts/div table of the current model (initially the general one).
extern VoltsTable voltsTable;

/// factorTable value at index, clamped into 0..usable - 1.
int32_t FactorValue(int index);
/// voltsTable value at index, clamped into 0..highestIndex.
int32_t VoltsValue(int index);

// ---- Colours ---------------------------------------------------------------------

/// A colour as a COLORREF word: 0x00BBGGRR.
using Colour = uint32_t;

/// The COLORREF word of (red, green, blue).
constexpr Colour rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }
/// The red part of a colour.
constexpr int colourRed(Colour c) { return int(c & 0xFF); }
/// The green part of a colour.
constexpr int colourGreen(Colour c) { return int(c >> 8 & 0xFF); }
/// The blue part of a colour.
constexpr int colourBlue(Colour c) { return int(c >> 16 & 0xFF); }

// Tables by background index: 0 black, 1 white.
extern const Colour kBackgroundColour[2];
extern const Colour kGridColour[2];
extern const Colour kDiffColour[2];
extern const Colour kDigitalLabelColour[2];
/// [faded][background][channel]: a channel is drawn faded while its spectrum is shown.
extern const Colour kChannelColour[2][2][8];

/// Background index of a background setting: 1 for white (1), else 0 (black).
int BackgroundIndex(int background);
/// Background fill of a background setting.
Colour BackgroundColour(int background);
/// Grid colour of a background setting.
Colour GridColour(int background);
/// Differential trace colour of a background setting.
Colour DiffColour(int background);
/// Digital-lane label colour of a background setting.
Colour DigitalLabelColour(int background);
/// Colour of channel (low 3 bits), normal or faded, on a background setting.
Colour ChannelColour(bool faded, int background, int channel);

}  // namespace norvi
