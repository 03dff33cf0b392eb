#pragma once
// The local wall-clock time, for the file names that carry a date (the twelve-hourly
// auto-save file, the default name of a screen picture). A test installs a fixed time.

#include <ctime>
#include <string>

namespace norvi {

class LocalClock {
public:
    virtual ~LocalClock() = default;
    /// The local time now, broken down.
    virtual std::tm localNow() = 0;
};

/// Installs a clock (a test's); nullptr puts back the system's local time.
void setLocalClock(LocalClock* clock);
/// The local time now formatted with strftime's format; "" when it does not format.
std::string LocalTimeText(const char* format);

}  // namespace norvi
