#pragma once
// The program's commands as data. One table gives every command id its handler, its
// update rule and its shortcut; the menu layout and the toolbar layout place the ids.
// The menu bar, the toolbar and the key map are built from these tables (command_menus.h).
// Qt-free: a command handler only changes state, the next tick shows it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace norvi {

/// Command state word of an update rule: bit 0 enabled, bit 1 ticked.
inline constexpr int kCommandEnabled = 1;
inline constexpr int kCommandTicked = 2;

struct Command {
    uint32_t firstId;  // a range of ids shares one entry (channel n = id - firstId)
    uint32_t lastId;
    void (*handler)(uint32_t id);      // null: the command does nothing yet
    int (*stateRule)(uint32_t id);     // null: enabled, never ticked
    int (*tickRule)(uint32_t id);      // sets only the tick mark (1 or 0); null: none
    const char* shortcut;              // key sequence text; null: none
};

enum class MenuRowKind : uint8_t {
    Menu,           // a top-level sub-menu (its position is its order)
    SubMenu,        // a sub-menu inside the current one, up to its End
    End,            // closes the innermost open menu
    Item,           // one command
    ChannelItems,   // eight commands id .. id + 7 captioned "CH1" .. "CH8"
    Separator,
    TopItem,        // a command directly on the menu bar
    RecentFiles,    // the recent-file items id .. id + 3, captioned from the list, hidden without
};

struct MenuRow {
    MenuRowKind kind;
    uint32_t id;        // command id (Item, ChannelItems, TopItem); 0 otherwise
    int textEntry;      // text entry of the caption; -1 keeps `text`
    const char* text;   // caption as built, before the texts of a language are given
};

/// Id of the top-level item that names the connected device.
inline constexpr uint32_t kDeviceItemId = 65535;
/// A toolbar button: its command and its tool tip; id 0 is a separator.
struct ToolbarButton {
    uint32_t id;
    const char* tip;
};

/// Every command of the menus, the toolbar and the accelerators.
std::span<const Command> commandTable();
/// The menu bar, row by row.
std::span<const MenuRow> menuLayout();
/// The toolbar buttons, left to right.
std::span<const ToolbarButton> toolbarLayout();

/// The table entry of a command id, or nullptr.
const Command* findCommand(uint32_t id);
/// Runs the command's handler, if it has one; false for an unknown id.
bool runCommand(uint32_t id);
/// The command's state word: its update rule, or enabled without one.
int commandState(uint32_t id);

}  // namespace norvi
