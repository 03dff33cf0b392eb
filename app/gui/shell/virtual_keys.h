#pragma once
// Qt's keys as the virtual-key codes the key commands are written in.

class QKeyEvent;

namespace norvi {

/// The virtual-key code of a key event's key, or 0 for a key without one here. Keypad
/// digits and operators have codes of their own (VK_NUMPAD0, VK_ADD, ...), which no key
/// command uses: they give 0; the keypad's arrows and Home/End/Page keys are those keys.
int virtualKeyOf(const QKeyEvent& event);

}  // namespace norvi
