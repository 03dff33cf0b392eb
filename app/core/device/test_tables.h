#pragma once
// The fixed tables of the model-specific test modes 1 to 4: one row per test step,
// selected by testModel and applied on every tick while the mode lasts.

#include <cstdint>

namespace norvi {

/// Rows of one test mode: rowCount rows of rowSize bytes (5, or 6 in mode 3).
struct TestTable {
    const uint8_t* rows;
    int rowCount;
    int rowSize;
};

/// Byte positions within a row.
inline constexpr int kTestRowChannel = 0;
inline constexpr int kTestRowShown = 1;
inline constexpr int kTestRowTimebase = 2;
inline constexpr int kTestRowVolts = 3;
inline constexpr int kTestRowOffset = 4;
inline constexpr int kTestRowFactor = 5;

/// The table of test mode 1..4; no rows (nullptr, 0) for any other mode.
TestTable TestTableOf(int mode);
/// The highest row of a mode (its testModelCount): 48, 30, 86, 48; 0 for other modes.
int TestModelCount(int mode);

}  // namespace norvi
