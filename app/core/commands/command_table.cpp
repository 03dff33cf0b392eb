/*
 * Keeps the commands, the menu bar and the toolbar as constant arrays and answers questions about
 * a command id from them. Menu and toolbar rows carry only ids, so a click or a key comes back as
 * a number that findCommand matches against the ranges of the command array. runCommand and
 * commandState both go through that lookup, so a command's action and its enabled or ticked state
 * come from the same row. The arrays are fixed; the state that commands change lives behind the
 * handlers and rules.
 */
#include "core/commands/command_table.h"

#include "core/commands/file_commands.h"
#include "core/files/screen_csv_export.h"
#include "core/commands/extension_commands.h"
#include "core/commands/menu_commands.h"
#include "core/commands/spectrum_command.h"
#include "core/lang/menu_texts.h"

namespace norvi {
namespace {

// Fills the tickRule column, so its result means ticked or not and is no state word: a 1 in the
// stateRule column would read as enabled, not ticked. commandState doesn't call it; code that
// draws the menu has to ask tickRule separately.
int languageTick(uint32_t id) { return LanguageItemTicked(id); }

// An entry without a handler does nothing; without rules it is enabled and never ticked.
// A shortcut is the command's accelerator (QKeySequence text; "; " separates two keys).
constexpr Command kCommands[] = {
    // File
    {57601, 57601, OnFileOpen, nullptr, nullptr, "Ctrl+O"},    // open
    {57603, 57603, OnFileSave, nullptr, nullptr, "Ctrl+S"},    // save
    {57604, 57604, OnFileSaveAs, nullptr, nullptr, "Ctrl+A"},  // save as
    {32772, 32772, OnAutoSave, AutoSaveState, nullptr, nullptr},  // auto-save
    {32875, 32875, RememberSettingsCommand, RememberSettingsState, nullptr, nullptr},  // remember settings
    {32771, 32771, OnSaveScreenData, nullptr, nullptr, "Ctrl+P"},  // save screen data
    {57616, 57619, OnRecentFile, nullptr, nullptr, nullptr},  // recent files 1..4
    {kExportCsvCommand, kExportCsvCommand, ExportCsvCommand, nullptr, nullptr, nullptr},  // export CSV
    {57665, 57665, ExitCommand, nullptr, nullptr, nullptr},  // exit
    // Set
    {32847, 32847, BestScreenSizeCommand, nullptr, nullptr, nullptr},  // best screen size (menu)
    {32810, 32810, BestScreenSizeCommand, FitWindowState, nullptr, "Ctrl+R"},  // best screen size (toolbar)
    {32811, 32811, FullScreenCommand, nullptr, nullptr, "Space"},  // full screen
    {32835, 32835, ExtensionWindowCommand, ExtensionWindowRule, nullptr, "Ctrl+J"},  // extension window
    {32834, 32834, ExtensionDockingCommand, ExtensionDockingRule, nullptr, nullptr},  // extension window docking
    {32849, 32849, CustomLegendCommand, CustomLegendRule, nullptr, nullptr},  // custom channel legend
    {32874, 32874, nullptr, nullptr, nullptr, nullptr},  // sound card
    // View
    {32782, 32789, ShowChannelCommand, ShowChannelState, nullptr, nullptr},  // show channel n
    {32774, 32774, DifferentialCommand, DifferentialState, nullptr, nullptr},  // differential
    {32790, 32797, DiffChannelBCommand, DiffChannelBState, nullptr, nullptr},  // CH(A) channel n
    {32798, 32805, DiffChannelACommand, DiffChannelAState, nullptr, nullptr},  // CH(B) channel n
    {32860, 32863, LineWidthCommand, LineWidthState, nullptr, nullptr},  // line width 1..4
    {32773, 32773, BackgroundCommand, nullptr, nullptr, "Ctrl+B"},  // background colour
    // Spectrum, Reverse
    {32866, 32873, SpectrumCommand, SpectrumCommandState, nullptr, nullptr},  // spectrum of channel n
    {32850, 32857, ReverseCommand, ReverseState, nullptr, nullptr},  // reverse channel n
    // Measurement
    {32777, 32780, MeasurementCommand, MeasurementState, nullptr, nullptr},  // off, peak, top, bottom
    // Trigger
    {32838, 32845, TriggerChannelCommand, TriggerChannelState, nullptr, nullptr},  // trigger on channel n
    {32808, 32808, TriggerSwitchCommand, TriggerSwitchState, nullptr, "Ctrl+T"},  // trigger switch
    {32807, 32807, TriggerDirectionCommand, TriggerDirectionState, nullptr, "Ctrl+D"},  // trigger direction
    // Help
    {57664, 57664, ProductInformationCommand, nullptr, nullptr, nullptr},  // product information
    {32876, 32876, ScreenRulerCommand, nullptr, nullptr, nullptr},  // screen ruler
    // Language
    {32833, 32833, SwitchLanguageCommand, nullptr, nullptr, nullptr},  // switch language
    {32775, 32776, LanguageCommand, nullptr, languageTick, nullptr},  // English, Chinese
    {32836, 32836, LanguageCommand, nullptr, languageTick, nullptr},  // custom language
    // The device item on the menu bar
    {kDeviceItemId, kDeviceItemId, nullptr, nullptr, nullptr, nullptr},
    // Toolbar only
    {32809, 32809, StartPauseCommand, StartPauseState, nullptr, "Return; Enter"},  // start and pause
    {32814, 32815, TimeDomainCommand, nullptr, nullptr, nullptr},  // shorter, longer time domain
    {32817, 32832, VoltageCommand, VoltageState, nullptr, nullptr},  // voltage decreases / increases
    {32846, 32846, OnScreenPicture, nullptr, nullptr, nullptr},  // screen picture
    {32859, 32859, ClearAllDataCommand, nullptr, nullptr, nullptr},  // clear all data
    {32848, 32848, nullptr, SamplingModeState, nullptr, nullptr},  // real-time sampling indicator
};

using K = MenuRowKind;
// The rows encode a tree in a flat list: Menu and SubMenu open a level, End closes the innermost
// one, so each opening row needs its own End. In View, the CH(A) row goes one level down, its End
// returns to View, and the last End closes View. A ChannelItems row covers eight ids, 32782
// standing for 32782 to 32789, and must start at the firstId of the matching command range. Text
// after a tab only displays a key; the key itself comes from the shortcut column of kCommands, so
// a change belongs in both places.
constexpr MenuRow kMenuLayout[] = {
    {K::Menu, 0, 12, "File"},
    {K::Item, 57601, 4, "&Open...\tCtrl+O"},
    {K::Item, 57603, 5, "&Save\tCtrl+S"},
    {K::Item, 57604, 6, "Save &As\tCtrl+A"},
    {K::Item, 32772, 8, "Auto Save (1 hour)"},
    {K::Item, 32875, 120, "Remember the current settings"},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32771, 7, "Save the screen data\tCtrl+P"},
    {K::Item, kExportCsvCommand, -1, "Export CSV..."},
    {K::Separator, 0, -1, nullptr},
    {K::RecentFiles, 57616, -1, nullptr},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 57665, 9, "Exit"},
    {K::End, 0, -1, nullptr},

    {K::Menu, 0, 13, "Set"},
    {K::Item, 32847, 28, "Size of the screen to the best\tCtrl+R"},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32835, 22, "Extensions window\tCtrl+J"},
    {K::Item, 32834, 23, "Extended window docking"},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32849, 106, "Display custom channel information"},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32874, 119, "Connected to the sound card"},
    {K::End, 0, -1, nullptr},

    {K::Menu, 0, 14, "View"},
    {K::ChannelItems, 32782, -1, nullptr},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32774, 11, "Difference(A-B)"},
    {K::SubMenu, 0, -1, "CH(A)"},
    {K::ChannelItems, 32790, -1, nullptr},
    {K::End, 0, -1, nullptr},
    {K::SubMenu, 0, -1, "CH(B)"},
    {K::ChannelItems, 32798, -1, nullptr},
    {K::End, 0, -1, nullptr},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32860, 112, "Line width: 1 pixel"},
    {K::Item, 32861, 113, "Line width: 2 pixel"},
    {K::Item, 32862, 114, "Line width: 3 pixel"},
    {K::Item, 32863, 115, "Line width: 4 pixel"},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32773, 10, "Background color\tCtrl+B"},
    {K::End, 0, -1, nullptr},

    {K::Menu, 0, 116, "Spectrum"},
    {K::ChannelItems, 32866, -1, nullptr},
    {K::End, 0, -1, nullptr},

    {K::Menu, 0, 110, "Reverse"},
    {K::ChannelItems, 32850, -1, nullptr},
    {K::End, 0, -1, nullptr},

    {K::Menu, 0, 15, "Measurement"},
    {K::Item, 32777, 18, "Disabled"},
    {K::Item, 32778, 19, "Measuring peak"},
    {K::Item, 32779, 20, "Measuring the top"},
    {K::Item, 32780, 21, "Measurement the bottom"},
    {K::End, 0, -1, nullptr},

    {K::Menu, 0, 87, "Trigger"},
    {K::ChannelItems, 32838, -1, nullptr},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32808, 26, "Trigger switch\tCtrl+T"},
    {K::Item, 32807, 27, "Trigger direction\tCtrl+D"},
    {K::End, 0, -1, nullptr},

    {K::Menu, 0, 16, "Help"},
    {K::Item, 57664, 25, "Product Information"},
    {K::Item, 32876, 121, "Spanrule"},
    {K::End, 0, -1, nullptr},

    {K::Menu, 0, 0, "Language"},
    {K::Item, 32833, 24, "Switch language"},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32775, 1, "English"},
    {K::Item, 32776, 2, "Chinese"},
    {K::Separator, 0, -1, nullptr},
    {K::Item, 32836, 3, "Custom Language"},
    {K::End, 0, -1, nullptr},

    {K::TopItem, kDeviceItemId, 17, "Unconnected device"},
};

// Ids 32817 to 32832 come in pairs, one pair per channel: (32821 - 32817) / 2 and (32822 - 32817)
// / 2 both give 2, the zero-based index of CH3. The direction doesn't follow one pattern, because
// by the tips CH1 increases with its lower id 32817 while CH2 to CH8 decrease with theirs. A
// nonzero id placed here needs a row in kCommands, since a button carries no handler of its own.
constexpr ToolbarButton kToolbar[] = {
    {32814, "Shorten the time domain"},
    {32848, "Real-time sampling"},
    {32815, "Lengthen the time domain"},
    {32818, "CH1 voltage decreases"}, {32817, "CH1 voltage increases"},
    {32819, "CH2 voltage decreases"}, {32820, "CH2 voltage increases"},
    {32821, "CH3 voltage decreases"}, {32822, "CH3 voltage increases"},
    {32823, "CH4 voltage decreases"}, {32824, "CH4 voltage increases"},
    {32825, "CH5 voltage decreases"}, {32826, "CH5 voltage increases"},
    {32827, "CH6 voltage decreases"}, {32828, "CH6 voltage increases"},
    {32829, "CH7 voltage decreases"}, {32830, "CH7 voltage increases"},
    {32831, "CH8 voltage decreases"}, {32832, "CH8 voltage increases"},
    {0, nullptr},
    {32809, "Start and pause"},
    {0, nullptr},
    {32808, "Trigger switch"},
    {32807, "Trigger direction"},
    {32835, "Extensions window"},
    {32834, "Extended window docking"},
    {57603, "Save"},
    {57601, "Open"},
    {32773, "Background color"},
    {32810, "Size of the screen to the best"},
    {32846, "Screen picture"},
    {32859, "Clear all data"},
};

}  // namespace

// The spans view constant arrays of static storage, so callers may keep them, and pointers to
// their rows, for the whole run without owning anything.
std::span<const Command> commandTable() { return kCommands; }
std::span<const MenuRow> menuLayout() { return kMenuLayout; }
std::span<const ToolbarButton> toolbarLayout() { return kToolbar; }

// Scans from the top and takes the first range that holds the id, both ends included, so ranges
// must not overlap or the later row is hidden. For 32785 the row 32782 to 32789 matches, and 32785
// - firstId gives 3, the zero-based channel.
const Command* findCommand(uint32_t id) {
    for (const Command& command : kCommands)
        if (id >= command.firstId && id <= command.lastId) return &command;
    return nullptr;
}

// The result says whether the id is known, not whether something happened: 32874 has a row with a
// null handler, so it returns true and changes nothing.
bool runCommand(uint32_t id) {
    const Command* command = findCommand(id);
    if (!command) return false;
    // The whole id is passed on, so a handler shared by a range can tell its items apart. The
    // state rule isn't asked first, which means a handler that must not act while its command is
    // disabled needs its own check, as ExtensionWindowCommand has.
    if (command->handler) command->handler(id);
    return true;
}

// An unknown id and a row without a stateRule both end as kCommandEnabled, enabled and unticked.
// With docking on, 32834 goes through its rule and gives 1 | 2 = 3.
int commandState(uint32_t id) {
    const Command* command = findCommand(id);
    return command && command->stateRule ? command->stateRule(id) : kCommandEnabled;
}

}  // namespace norvi
