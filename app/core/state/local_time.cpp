/*
 * Formats the time taken from the installed clock, which is the system's unless a caller has set
 * another.
 */
#include "core/state/local_time.h"

namespace norvi {
namespace {

class SystemLocalClock final : public LocalClock {
public:
    std::tm localNow() override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    }
};

SystemLocalClock systemClock;
LocalClock* installed = &systemClock;

}  // namespace

void setLocalClock(LocalClock* clock) { installed = clock ? clock : &systemClock; }

std::string LocalTimeText(const char* format) {
    const std::tm local = installed->localNow();
    char text[64];
    // strftime returns 0 when the text and its terminator exceed 64 bytes, leaving the buffer
    // unspecified, so the string is built from the length.
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

}  // namespace norvi
