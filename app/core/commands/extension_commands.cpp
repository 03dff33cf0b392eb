/*
 * Switches the floating windows and starts the separate ruler program, mostly by changing a flag
 * in shared state or calling a desktop interface, and leaves a hint text where there is something
 * to tell. The docking and legend toggles each have a rule that reads the same flag back for the
 * menu. The window and program interfaces may be null, in which case that step is skipped.
 */
#include "core/commands/extension_commands.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "core/commands/command_table.h"
#include "core/control/extension_docking.h"
#include "core/lang/extension_hints.h"
#include "core/lang/text_tables.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/floating_windows.h"
#include "core/state/model_settings.h"
#include "core/state/shell_windows.h"
#include "core/state/desktop_services.h"

namespace norvi {
namespace {

constexpr int kExtensionOpenedEntry = 56;
constexpr int kDockingOnEntry = 58;
constexpr int kDockingOffEntry = 59;
constexpr int kLegendOnEntry = 107;
// The ruler program's names, tried in this order.
constexpr const char* kRulerNames[] = {"spanrule", "Spanrule"};

// The error_code overload reports a missing path as false instead of throwing. The regular-file
// test is needed because a directory can pass X_OK too.
bool executableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

void ExtensionWindowCommand(uint32_t) {
    if (g_extension.extensionOpen != 0) return;
    if (ShellWindows* windows = shellWindows()) windows->openExtensionWindow();
    g_display.hintText = TextEntry(kExtensionOpenedEntry);
}

int ExtensionWindowRule(uint32_t) { return g_extension.extensionOpen != 0 ? 0 : kCommandEnabled; }

void ExtensionDockingCommand(uint32_t) {
    g_extension.extensionDocked ^= 1;
    if (g_extension.extensionDocked & 1) {
        g_display.hintText = TextEntry(kDockingOnEntry);
        DockingCheck(1);
    } else {
        g_display.hintText = TextEntry(kDockingOffEntry);
    }
}

int ExtensionDockingRule(uint32_t) {
    return kCommandEnabled | ((g_extension.extensionDocked & 1) ? kCommandTicked : 0);
}

void CustomLegendCommand(uint32_t) {
    // Flips the whole word, but only bit 0 counts as the switch here and in CustomLegendRule.
    g_settings.legendShown = ~g_settings.legendShown;
    if (g_settings.legendShown & 1) g_display.hintText = TextEntry(kLegendOnEntry);
}

int CustomLegendRule(uint32_t) { return kCommandEnabled | ((g_settings.legendShown & 1) ? kCommandTicked : 0); }

void ProductInformationCommand(uint32_t) {
    if (ShellWindows* windows = shellWindows()) windows->showProductInformation();
}

void ScreenRulerCommand(uint32_t) {
    std::error_code error;
    for (const char* name : kRulerNames) {
        const std::filesystem::path path = std::filesystem::absolute(ProgramFilePath(name), error);
        if (error || !executableFile(path)) continue;
        DesktopServices* services = desktopServices();
        if (services == nullptr || !services->startProgram(path.string()))
            g_display.hintText = ExtensionHintText(ExtensionHint::RulerNotStarted);
        // The first executable name ends the search even when starting it failed, so the missing
        // hint appears only if neither name fits.
        return;
    }
    g_display.hintText = ExtensionHintText(ExtensionHint::RulerMissing);
}

}  // namespace norvi
