#pragma once
// The record's samples as a CSV table (RFC 4180, UTF-8, CR LF line ends): a header row,
// then one row per sample with the time in seconds from the first sample and one column
// per shown channel, in volts (or in the custom channel's unit, through its conversion)
// scaled as the picture's volts read-out scales them, or a digital channel's seven lane
// bits. A table of triggered frames has a first column with the frame number, and its
// time starts again at 0 with every frame.
//
// The cell text of each of the 256 sample codes is worked out once per column when the
// table is made, so that writing rows is copying texts; the time is counted in whole
// picoseconds (rounded to the nearest) without any floating point.

#include <cstdint>
#include <string>

#include "common/t_ss_drives.h"

namespace norvi {

/// A stretch of samples of every channel: positions first[c] to first[c] + count - 1.
struct SampleSpan {
    uint32_t first[kMaxChannels] = {};
    uint32_t count = 0;
};

/// Time per sample of a time base index and samples per screen: a screen is 16
/// divisions; indices from 38 (the rolling ones) are sampled at index 38's rate.
/// As an exact fraction: picoseconds = numerator / denominator.
struct SamplePeriod {
    uint64_t numerator = 0;
    uint64_t denominator = 1;
};
SamplePeriod SamplePeriodOf(int timebaseIndex, int32_t samplesPerScreen);

class CsvTable {
public:
    /// A table of the channels shown now (below ChannelCount, ChannelShown bit 0), scaled
    /// with the settings in force now, at the time per sample of TimeSizeAdj and
    /// DipNumber[0]. framed: with the frame column.
    explicit CsvTable(bool framed);

    /// Number of channel columns, and the channel of each.
    int channelColumns() const { return columns_; }
    int channelOf(int column) const { return channel_[column]; }
    const SamplePeriod& period() const { return period_; }

    /// Appends the header row.
    void appendHeader(std::string& out) const;
    /// Starts frame number frame: the following rows carry it, their time starts at 0.
    void startFrame(uint64_t frame);
    /// Appends span.count rows, row r holding sample first[c] + r of each column's channel;
    /// their times go on from the rows appended before (since the table or the frame began).
    void appendRows(std::string& out, const SampleSpan& span);

private:
    struct Cell {
        char text[24];
        uint8_t length;
    };
    void appendTime(char*& at) const;
    void advanceTime();

    bool framed_;
    int columns_ = 0;
    int channel_[kMaxChannels] = {};
    Cell cells_[kMaxChannels][256];
    std::string header_;
    SamplePeriod period_;
    uint64_t frame_ = 0;
    // Time of the next row: seconds, picoseconds and the remainder of the fraction.
    uint64_t seconds_ = 0, picoseconds_ = 0, remainder_ = 0;
    uint64_t stepSeconds_ = 0, stepPicoseconds_ = 0, stepRemainder_ = 0;
};

/// The samples a capture holds for the table's columns: as many as every column's
/// channel has received (at most a ring), ending at each channel's receive position.
SampleSpan RecordedSpan(const CsvTable& table);

}  // namespace norvi
