/*
 * Holds the rules of the simulated serial line: which settings a report may change, whether the
 * format carries bytes, and how many bytes fit in the time passed.
 */
#include "devsim/bridge_line.h"

#include <algorithm>

namespace devsim {
namespace {

constexpr uint64_t kMilliBitsPerByte = 10 * 1000;
constexpr uint32_t kBudgetMs = 50;
constexpr uint16_t kByteSizeMask = 0x0003;
constexpr uint16_t kByteSize8 = 0x0003;
constexpr uint16_t kParityEnable = 0x0040;
constexpr uint16_t kIoLineInactive = 0x0002;

}  // namespace

// A rate out of range is refused alone: the old rate stays, while format and IO word are still
// taken over.
LineChange applyFullReport(LineSettings* line, const LineSettings& asked) {
    LineChange change;
    if (asked.bitRate >= kMinLineBitRate && asked.bitRate <= kMaxLineBitRate) {
        change.bitRate = asked.bitRate != line->bitRate;
        line->bitRate = asked.bitRate;
    } else {
        change.rateRefused = true;
    }
    change.format = asked.format != line->format;
    line->format = asked.format;
    change.ioWord = asked.ioWord != line->ioWord;
    line->ioWord = asked.ioWord;
    return change;
}

bool ioLineActive(const LineSettings& line) { return (line.ioWord & kIoLineInactive) == 0; }

bool lineCarriesBytes(const LineSettings& line) {
    return (line.format & kByteSizeMask) == kByteSize8 && (line.format & kParityEnable) == 0;
}

size_t LinePacer::allowance(uint32_t nowMs, uint32_t bitRate) {
    if (!started_) {
        started_ = true;
        lastMs_ = nowMs;
    }
    const uint32_t elapsed = nowMs - lastMs_;
    lastMs_ = nowMs;
    // At 50 bit/s, 50 ms earns 2500 millibits, less than one byte's 10000; without this floor
    // nothing would ever pass.
    const uint64_t cap = std::max<uint64_t>(uint64_t{bitRate} * kBudgetMs, kMilliBitsPerByte);
    // At 115200 bit/s, 10 ms adds 1152000: 115 bytes, with 2000 left over for the next call.
    milliBits_ = std::min<uint64_t>(milliBits_ + uint64_t{elapsed} * bitRate, cap);
    return static_cast<size_t>(milliBits_ / kMilliBitsPerByte);
}

void LinePacer::spend(size_t n) {
    milliBits_ -= std::min<uint64_t>(milliBits_, uint64_t{n} * kMilliBitsPerByte);
}

}  // namespace devsim
