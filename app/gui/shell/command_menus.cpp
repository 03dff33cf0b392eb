/*
 * Turns the menu and toolbar layouts into QActions that carry command ids, and keeps their
 * captions, ticks and enabled states current. Menu items, toolbar buttons, the device item and the
 * accelerators all end in run(), which executes the command and then emits commandRan. State and
 * tick rules are polled: a menu's when it is about to show, the toolbar's whenever updateToolBar
 * is called. The object also registers itself as the receiver of text rebuilds, and rebuildTexts
 * finds the actions to rename through the maps filled during construction.
 */
#include "gui/shell/command_menus.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

#include "core/commands/command_table.h"
#include "core/files/recent_files.h"
#include "core/commands/toolbar_tips.h"
#include "core/lang/menu_texts.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "gui/res/artwork.h"

namespace norvi {
namespace {

QString fromText(const char* bytes) { return QString::fromStdString(textToUtf8(bytes)); }

// Caption of a layout row: its text entry once the texts are loaded, else its own text.
QString captionOf(const MenuRow& row) {
    // A negative entry marks a row without a translated text; a missing or empty entry also falls
    // back to the row's own text.
    if (row.textEntry >= 0) {
        const char* entry = TextEntry(row.textEntry);
        if (entry && *entry) return fromText(entry);
    }
    return QString::fromUtf8(row.text ? row.text : "");
}

uint32_t commandOf(const QAction* action) { return action->data().toUInt(); }

// Decides whether an action is made checkable, since Qt shows a tick only on a checkable action.
bool hasRules(const Command* command) { return command && (command->stateRule || command->tickRule); }

}  // namespace

void ApplyCommandState(int bits, QAction* action) {
    if (bits & kCommandEnabled) {
        action->setEnabled(true);
        action->setChecked((bits & kCommandTicked) != 0);
    } else {
        action->setEnabled(false);
    }
}

CommandMenus::CommandMenus(QMenuBar* menuBar, QToolBar* toolBar, QObject* parent) : QObject(parent) {
    if (menuBar) buildMenus(menuBar);
    if (toolBar) buildToolBar(toolBar);
    // Registered last, so that a text rebuild finds the menus and buttons already built.
    setMenuBarTexts(this);
}

CommandMenus::~CommandMenus() {
    // Another object may have been registered since; its registration must stay.
    if (g_textState.menuBar == this) setMenuBarTexts(nullptr);
}

QAction* CommandMenus::addItem(QMenu* menu, uint32_t id, const QString& caption) {
    QAction* action = menu->addAction(caption);
    // updateMenu reads the id back from here to find the command's rules.
    action->setData(id);
    const Command* command = findCommand(id);
    action->setCheckable(hasRules(command));
    // The caption shows the accelerator after its tab; the accelerator itself is an action
    // of the window (addAccelerators), so that it also acts with the menu closed.
    connect(action, &QAction::triggered, this, [this, id] { run(id); });
    items_[id] = action;
    return action;
}

void CommandMenus::buildMenus(QMenuBar* menuBar) {
    menuBar_ = menuBar;
    // A stack of the menus being filled, the innermost last; rows are added to its back. Menu,
    // SubMenu, Item, End, Item puts the first item in the sub-menu and the second in the menu.
    // Rows that need an open menu are ignored while the stack is empty.
    std::vector<QMenu*> open;
    for (const MenuRow& row : menuLayout()) {
        switch (row.kind) {
        case MenuRowKind::Menu: {
            QMenu* menu = menuBar->addMenu(captionOf(row));
            // Only top-level menus are connected, because updateMenu goes down into their
            // sub-menus itself.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
            topMenus_.push_back(menu);
            open.assign(1, menu);
            break;
        }
        case MenuRowKind::SubMenu:
            if (!open.empty()) open.push_back(open.back()->addMenu(captionOf(row)));
            break;
        case MenuRowKind::End:
            if (!open.empty()) open.pop_back();
            break;
        case MenuRowKind::Item:
            if (!open.empty()) addItem(open.back(), row.id, captionOf(row));
            break;
        case MenuRowKind::ChannelItems:
            // The eight channels take consecutive ids: row.id + 0 is "CH1" and row.id + 7 is
            // "CH8".
            for (uint32_t c = 0; c < 8 && !open.empty(); ++c)
                addItem(open.back(), row.id + c, QStringLiteral("CH%1").arg(c + 1));
            break;
        case MenuRowKind::Separator:
            if (!open.empty()) open.back()->addSeparator();
            break;
        case MenuRowKind::RecentFiles:
            // The position in recentItems_ is the index into the recent-file list, so the items
            // must be added in order. Their captions stay empty until refreshRecentFiles sets
            // them.
            for (uint32_t i = 0; i < kRecentFiles && !open.empty(); ++i)
                recentItems_.push_back(addItem(open.back(), row.id + i, QString()));
            refreshRecentFiles();
            break;
        case MenuRowKind::TopItem: {
            // This action sits directly in the menu bar and is not entered in items_, so menuItem
            // does not find it and updateMenu does not reach it.
            deviceItem_ = menuBar->addAction(captionOf(row));
            deviceItem_->setData(row.id);
            const uint32_t id = row.id;
            connect(deviceItem_, &QAction::triggered, this, [this, id] { run(id); });
            break;
        }
        }
    }
}

void CommandMenus::buildToolBar(QToolBar* toolBar) {
    for (const ToolbarButton& button : toolbarLayout()) {
        // Id 0 stands for a separator in the toolbar layout.
        if (button.id == 0) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action =
            toolBar->addAction(QIcon(QPixmap::fromImage(toolbarButtonImage(button.id))), QString::fromUtf8(button.tip));
        action->setData(button.id);
        action->setCheckable(hasRules(findCommand(button.id)));
        const uint32_t id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { run(id); });
        buttons_[button.id] = action;
    }
}

void CommandMenus::refreshRecentFiles() {
    for (size_t i = 0; i < recentItems_.size(); ++i) {
        const std::string caption = RecentFileCaption(i);
        recentItems_[i]->setText(QString::fromStdString(caption));  // a path is UTF-8 already
        recentItems_[i]->setVisible(!caption.empty());
    }
}

void CommandMenus::addAccelerators(QWidget* window) {
    for (const Command& command : commandTable()) {
        if (command.shortcut == nullptr) continue;
        // The accelerator runs the first id of its table row. Its action is separate from the menu
        // item, so removing the item leaves the accelerator working.
        const uint32_t id = command.firstId;
        auto* action = new QAction(window);
        action->setData(id);
        // One shortcut text may list several key sequences, and each of them triggers the same
        // action.
        action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(command.shortcut)));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, id] {
            // As the framework does for an accelerator: a disabled command is not run.
            if (commandState(id) & kCommandEnabled) run(id);
        });
        window->addAction(action);
    }
}

void CommandMenus::run(uint32_t id) {
    runCommand(id);
    // Emitted after the command has returned, so receivers see the state it left behind.
    emit commandRan(id);
}

void CommandMenus::updateMenu(QMenu* menu) {
    refreshRecentFiles();
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            updateMenu(sub);
            continue;
        }
        if (action->isSeparator()) continue;
        const uint32_t id = commandOf(action);
        const Command* command = findCommand(id);
        if (!command) continue;
        // The state rule goes first, so that the tick rule decides the tick where a command has
        // both. Qt flips a checkable item by itself on each click; the rules put the tick right
        // before the menu opens again.
        if (command->stateRule) ApplyCommandState(command->stateRule(id), action);
        if (command->tickRule) action->setChecked(command->tickRule(id) > 0);
    }
}

void CommandMenus::updateToolBar() {
    for (auto& [id, action] : buttons_) {
        const Command* command = findCommand(id);
        if (command && command->stateRule) ApplyCommandState(command->stateRule(id), action);
    }
}

QMenu* CommandMenus::topMenu(int position) const {
    // Positions count only the Menu rows of the layout, in their order; the device item is not
    // among them.
    return position >= 0 && position < int(topMenus_.size()) ? topMenus_[size_t(position)] : nullptr;
}

QAction* CommandMenus::menuItem(uint32_t id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

QAction* CommandMenus::toolButton(uint32_t id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void CommandMenus::retipToolBar() {
    for (auto& [id, action] : buttons_) {
        const std::string tip = ToolbarTip(id);
        // A button without a tip in the current texts keeps the one it had.
        if (tip.empty()) continue;
        const QString text = fromText(tip.c_str());
        action->setText(text);
        action->setToolTip(text);
    }
}

// Takes the item out of items_ as well, so that later rebuilds skip it instead of using a deleted
// action. An id that is already gone is ignored. recentItems_ holds plain pointers too, so the id
// must not belong to a recent-file item.
void CommandMenus::removeItem(uint32_t id) {
    auto it = items_.find(id);
    if (it == items_.end()) return;
    delete it->second;  // a deleted action leaves every menu it was in
    items_.erase(it);
}

void CommandMenus::rebuildTexts() {
    if (deviceItem_) deviceItem_->setText(fromText(DeviceMenuCaption().c_str()));
    for (const TopMenuText& top : kTopMenuTexts)
        if (QMenu* menu = topMenu(top.position)) menu->setTitle(fromText(TextEntry(top.entry)));
    for (const MenuItemText& item : kMenuItemTexts)
        if (QAction* action = menuItem(item.commandId)) action->setText(fromText(TextEntry(item.entry)));
    // One caption serves the same channel in two menus: c = 2 renames kViewChannelItem + 2 and
    // kTriggerChannelItem + 2. An empty caption leaves both items as they are.
    for (int c = 0; c < 8; ++c) {
        const std::string caption = DigitalMenuCaption(c);
        if (caption.empty()) continue;
        for (uint32_t first : {kViewChannelItem, kTriggerChannelItem})
            if (QAction* action = menuItem(first + uint32_t(c))) action->setText(QString::fromStdString(caption));
    }
    // The argument is true on the first rebuild only. Removal comes after the renaming above, and
    // later rebuilds find no action for a removed id.
    for (uint32_t id : MenuItemsToRemove(!rebuilt_)) removeItem(id);
    rebuilt_ = true;
    retipToolBar();
    if (menuBar_) menuBar_->update();
}

}  // namespace norvi
