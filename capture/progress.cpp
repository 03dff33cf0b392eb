/*
 * Keeps one status line on stderr current by returning the cursor to its start; finish() must
 * follow the last show() so that later messages begin on a new line.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace capture {
namespace {

constexpr uint32_t kEveryMs = 500;

}  // namespace

Progress::Progress() : terminal_(::isatty(STDERR_FILENO) == 1) {}

void Progress::show(uint32_t nowMs, double seconds, uint64_t bytes, uint64_t frames, bool framed) {
    // Unsigned subtraction keeps the interval right when the tick count wraps.
    if (!terminal_ || (shown_ && nowMs - lastMs_ < kEveryMs)) return;
    lastMs_ = nowMs;
    shown_ = true;
    if (framed)
        std::fprintf(stderr, "\rrecording %8.1f s  %12llu bytes  %8llu frames ", seconds, (unsigned long long)bytes,
                     (unsigned long long)frames);
    else
        std::fprintf(stderr, "\rrecording %8.1f s  %12llu bytes ", seconds, (unsigned long long)bytes);
    std::fflush(stderr);
}

void Progress::finish() {
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
}

}  // namespace capture
