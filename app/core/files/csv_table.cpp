/*
 * Formats ring samples as CSV rows. The constructor fixes the columns, the sample period and the
 * text of all 256 codes per column, so a row needs only look-ups and copies, and later scale
 * changes don't reach an existing table. Row time is kept in integers and runs on from one
 * appendRows call to the next until startFrame resets it. Sample codes are read from the ring only
 * when rows are appended.
 */
#include "core/files/csv_table.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/display/sample_scale.h"
#include "core/display/trace_window.h"
#include "core/lang/text_encoding.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/display_tables.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

constexpr uint64_t kPicosecondsPerNs = 1000;
constexpr uint64_t kPicosecondsPerSecond = 1000000000000ull;
constexpr int kPicosecondDigits = 12;
constexpr int kDivisionsPerScreen = 16;
constexpr char kLineEnd[] = "\r\n";

// Digits of v, most significant first; returns the end.
char* appendUnsigned(char* at, uint64_t v) {
    // The largest 64-bit value has 20 digits.
    char reversed[20];
    int n = 0;
    do {
        reversed[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0) *at++ = reversed[--n];
    return at;
}

// The fraction's digits after a ".", without its trailing zeros; nothing for 0.
char* appendFraction(char* at, uint64_t fraction, int digits) {
    if (fraction == 0) return at;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    *at++ = '.';
    char* end = at + digits;
    // Filled from the right so that leading zeros survive: 5 with 3 digits gives ".005", while 250
    // was first cut to 25 with 2 digits and gives ".25".
    for (char* p = end; p > at; fraction /= 10) *--p = char('0' + fraction % 10);
    return end;
}

// value with `decimals` implied decimals, as the read-outs write numbers: "-1.25", "0.005", "3".
char* appendFixed(char* at, int64_t value, int decimals) {
    uint64_t magnitude = uint64_t(value);
    if (value < 0) {
        *at++ = '-';
        // Negating in unsigned arithmetic also works for the most negative value, which has no
        // positive int64_t counterpart.
        magnitude = 0 - uint64_t(value);
    }
    uint64_t scale = 1;
    for (int d = 0; d < decimals; ++d) scale *= 10;
    at = appendUnsigned(at, magnitude / scale);
    return appendFraction(at, magnitude % scale, decimals);
}

// A field as RFC 4180 writes it: in double quotes, with its quotes doubled, when it holds
// a quote, a comma or a line break.
std::string csvField(std::string_view text) {
    if (text.find_first_of("\",\r\n") == std::string_view::npos) return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + '"';
}

// A custom text of the settings (GBK bytes) in UTF-8.
std::string utf8Of(std::string_view text) { return textToUtf8(std::string(text).c_str()); }

// "CH1 (V)", "CH1 (kg)", "CH1 Temp (C)", "CH1 Temp", "CH3 (bits A1-A7)".
std::string columnTitle(int c) {
    std::string title = "CH" + std::to_string(c + 1);
    if (g_drives.DigitalChannel[c] != 0) {
        const char port = PortLetter(g_display.digitalPort[c]);
        return title + " (bits " + port + "1-" + port + "7)";
    }
    const std::string unit = utf8Of(CustomUnits(c));
    if (CustomConversionOn(c)) {
        title += " " + utf8Of(CustomTitle(c));
        return unit.empty() ? title : title + " (" + unit + ")";
    }
    return title + " (" + (unit.empty() ? std::string("V") : unit) + ")";
}

}  // namespace

SamplePeriod SamplePeriodOf(int timebaseIndex, int32_t samplesPerScreen) {
    // Time bases beyond kFirstSlowTimebase get the sample period of that one.
    const int sampled = std::min(timebaseIndex, kFirstSlowTimebase);
    // Kept as a fraction, because the period need not be a whole number of picoseconds: 1000 ns
    // and 1500 samples give 16000000 / 1500. The lower limit of 1 rules out a zero denominator.
    return {uint64_t(kDivisionsPerScreen) * uint64_t(timebaseNs(sampled)) * kPicosecondsPerNs,
            uint64_t(std::max<int32_t>(samplesPerScreen, 1))};
}

CsvTable::CsvTable(bool framed) : framed_(framed) {
    const int count = std::clamp<int32_t>(g_drives.ChannelCount, 0, kMaxChannels);
    for (int c = 0; c < count; ++c)
        if (g_drives.ChannelShown[c] & 1) channel_[columns_++] = c;

    for (int k = 0; k < columns_; ++k) {
        const int c = channel_[k];
        const int decimals = SampleValueDecimals(c);
        for (int code = 0; code < 256; ++code) {
            Cell& cell = cells_[k][code];
            // appendRows copies the full array whatever the length, so the unused tail is given
            // defined bytes.
            std::memset(cell.text, 0, sizeof cell.text);
            cell.length = uint8_t(appendFixed(cell.text, SampleValue(c, code), decimals) - cell.text);
        }
    }

    header_ = framed_ ? "frame,time (s)" : "time (s)";
    for (int k = 0; k < columns_; ++k) header_ += "," + csvField(columnTitle(channel_[k]));
    header_ += kLineEnd;

    period_ = SamplePeriodOf(g_drives.TimeSizeAdj, DisplayDipNumber());
    const uint64_t whole = period_.numerator / period_.denominator;
    stepSeconds_ = whole / kPicosecondsPerSecond;
    stepPicoseconds_ = whole % kPicosecondsPerSecond;
    stepRemainder_ = period_.numerator % period_.denominator;
    // Must follow the period, whose denominator sets the starting remainder.
    startFrame(0);
}

void CsvTable::appendHeader(std::string& out) const { out += header_; }

void CsvTable::startFrame(uint64_t frame) {
    frame_ = frame;
    seconds_ = 0;
    picoseconds_ = 0;
    remainder_ = period_.denominator / 2;  // rounds every time to the nearest picosecond
}

void CsvTable::appendTime(char*& at) const {
    at = appendUnsigned(at, seconds_);
    at = appendFraction(at, picoseconds_, kPicosecondDigits);
}

// Carries the fraction of a picosecond in remainder_, so rounding errors don't add up. With
// 16000000 / 1500 the step is 10666 remainder 1000; starting from 750, the times are 10667, 21333
// and exactly 32000 ps.
void CsvTable::advanceTime() {
    remainder_ += stepRemainder_;
    uint64_t carry = 0;
    if (remainder_ >= period_.denominator) {
        remainder_ -= period_.denominator;
        carry = 1;
    }
    picoseconds_ += stepPicoseconds_ + carry;
    seconds_ += stepSeconds_;
    // One subtraction is enough: both addends are below a second, so even with the carry the sum
    // stays under two.
    if (picoseconds_ >= kPicosecondsPerSecond) {
        picoseconds_ -= kPicosecondsPerSecond;
        ++seconds_;
    }
}

void CsvTable::appendRows(std::string& out, const SampleSpan& span) {
    // Rows are written in batches straight into the string, each into room for its longest form.
    constexpr uint32_t kBatchRows = 4096;
    // The 64 bytes cover a 20-digit frame number, 20 digits of seconds, a point, 12 decimals, a
    // comma and the line end; each column adds its text and a comma.
    const size_t rowRoom = 64 + size_t(columns_) * (sizeof(Cell::text) + 1);
    for (uint32_t done = 0; done < span.count;) {
        const uint32_t rows = std::min(kBatchRows, span.count - done);
        const size_t start = out.size();
        out.resize(start + rowRoom * rows);
        // Taken after the resize, which may move the string's storage.
        char* at = out.data() + start;
        for (uint32_t r = done; r < done + rows; ++r) {
            if (framed_) {
                at = appendUnsigned(at, frame_);
                *at++ = ',';
            }
            appendTime(at);
            for (int k = 0; k < columns_; ++k) {
                const int c = channel_[k];
                // The mask wraps a running sample position into the ring, so a span may cross the
                // ring's end.
                const Cell& cell = cells_[k][g_drives.Ring[c][(span.first[c] + r) & kRingMask]];
                *at++ = ',';
                // Copies a fixed size and advances by the real length; the next field overwrites
                // the surplus, and the final resize cuts off what is left.
                std::memcpy(at, cell.text, sizeof cell.text);
                at += cell.length;
            }
            *at++ = '\r';
            *at++ = '\n';
            advanceTime();
        }
        out.resize(size_t(at - out.data()));
        done += rows;
    }
}

// Takes the newest samples that all columns have, at most one ring, with the columns aligned at
// their latest sample. In a ring large enough, counts of 5000 and 4800 give 4800 rows starting at
// 200 and 0.
SampleSpan RecordedSpan(const CsvTable& table) {
    SampleSpan span;
    if (table.channelColumns() == 0) return span;
    uint32_t count = kRingSize;
    for (int k = 0; k < table.channelColumns(); ++k)
        count = std::min(count, g_drives.PointComData[table.channelOf(k)]);
    span.count = count;
    // A channel outside the table may have fewer samples than count, and its start then wraps
    // around; appendRows reads only the table's own columns.
    for (int c = 0; c < kMaxChannels; ++c) span.first[c] = g_drives.PointComData[c] - count;
    return span;
}

}  // namespace norvi
