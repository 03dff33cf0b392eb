/*
 * Translates a Qt key event into a virtual-key code by trying the navigation table, then the
 * letter, digit and function-key ranges, then the punctuation table. The first match wins, and 0
 * means that nothing matched.
 */
#include "gui/shell/virtual_keys.h"

#include <QKeyEvent>

namespace norvi {
namespace {

struct KeyCode {
    int qtKey;
    int virtualKey;
};

// Keys that are the same on the keypad (navigation) and elsewhere.
constexpr KeyCode kNavigation[] = {
    {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},   {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},   {Qt::Key_Up, 0x26},       {Qt::Key_Right, 0x27}, {Qt::Key_Down, 0x28},
    {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},    {Qt::Key_Space, 0x20}, {Qt::Key_Escape, 0x1B},
    {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
};
// The punctuation keys by both of their characters: "=+", ",<", "-_", ".>".
constexpr KeyCode kPunctuation[] = {
    {Qt::Key_Equal, 0xBB}, {Qt::Key_Plus, 0xBB},       {Qt::Key_Comma, 0xBC},  {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE}, {Qt::Key_Greater, 0xBE},
};

}  // namespace

int virtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    for (const KeyCode& k : kNavigation)
        if (k.qtKey == key) return k.virtualKey;
    // The navigation table must be searched before this test, or the keypad's arrows would give 0
    // as well. The ranges and punctuation must follow it, or a keypad 5 would pass for the main 5.
    if (event.modifiers() & Qt::KeypadModifier) return 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
    // Qt numbers these keys consecutively: F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    for (const KeyCode& k : kPunctuation)
        if (k.qtKey == key) return k.virtualKey;
    return 0;
}

}  // namespace norvi
