#pragma once
// The commands of the floating windows and the help menu: the extension window, its
// docking, the custom channel legend, the product information box and the screen ruler,
// with their update rules. Handlers take the command id, as the command table calls them.

#include <cstdint>

namespace norvi {

/// 32835: creates the extension window while it is not open; hint 56.
void ExtensionWindowCommand(uint32_t id);
/// 32835's rule: disabled while the window is open.
int ExtensionWindowRule(uint32_t id);
/// 32834: docking on (hint 58, the window docks at once) or off (hint 59).
void ExtensionDockingCommand(uint32_t id);
/// 32834's rule: enabled, ticked while docking is on.
int ExtensionDockingRule(uint32_t id);
/// 32849: the custom channel legend on or off; hint 107 when it comes on.
void CustomLegendCommand(uint32_t id);
/// 32849's rule: enabled, ticked while the legend is on.
int CustomLegendRule(uint32_t id);
/// 57664: the product information box.
void ProductInformationCommand(uint32_t id);
/// 32876: starts the screen ruler program "spanrule" (or "Spanrule") of the program
/// directory, without arguments and without a shell, when it is an executable file;
/// else a hint says it is missing.
void ScreenRulerCommand(uint32_t id);

}  // namespace norvi
