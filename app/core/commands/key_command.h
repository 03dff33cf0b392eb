#pragma once
// The view's key-down handler: the keys that are not accelerators of the main window, by
// their virtual-key codes (the window side maps its keys onto them). Timebase, the
// measurement lines, the current channel's zero line, the trigger level, scrolling over
// stored data and the service keys of the diagnostic overlay and the test mode. Every
// press of a held key (auto-repeat) acts again.

namespace norvi {

/// Virtual-key codes of the keys the handler knows.
namespace vk {
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kA = 0x41;
inline constexpr int kH = 0x48;
inline constexpr int kP = 0x50;
inline constexpr int kQ = 0x51;
inline constexpr int kS = 0x53;
inline constexpr int kX = 0x58;
inline constexpr int kZ = 0x5A;
inline constexpr int kF1 = 0x70;
inline constexpr int kF2 = 0x71;
inline constexpr int kF9 = 0x78;
inline constexpr int kEqualsPlus = 0xBB;
inline constexpr int kCommaLess = 0xBC;
inline constexpr int kMinus = 0xBD;
inline constexpr int kPeriodGreater = 0xBE;
}  // namespace vk

/// One key-down of virtualKey; any key not in the table does nothing.
void KeyCommand(int virtualKey);
/// Step of the trigger-level keys: (VoltsSpec / v) / 8 with v the current channel's
/// volts/div in mV (0 counts as 1); at least 1.
int LevelStep();

}  // namespace norvi
