#pragma once
// The menu bar and the toolbar built from the command table: one QAction per menu item
// and per toolbar button, with the command id as its data. Triggering an action runs the
// command; update rules run before a menu opens and, for the toolbar, on a short timer.
// The accelerators are actions of their own on the main window, window-wide shortcuts
// that act whatever widget has the focus. RebuildMenuTexts gives the menu bar and the
// toolbar's tips the texts of the current language.

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "core/lang/text_tables.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace norvi {

class CommandMenus final : public QObject, public MenuBarTexts {
    Q_OBJECT
public:
    /// Builds the menus into menuBar and the buttons into toolBar (either may be null).
    CommandMenus(QMenuBar* menuBar, QToolBar* toolBar, QObject* parent = nullptr);
    /// Uninstalls this menu bar if RebuildMenuTexts acts on it.
    ~CommandMenus() override;

    /// Gives the menu bar the current language's texts; the first call also removes the
    /// items of absent and digital channels.
    void rebuildTexts() override;
    /// Applies the update rules to the items of one menu (and its sub-menus); the
    /// recent-file items take the list's captions.
    void updateMenu(QMenu* menu);
    /// Captions the recent-file items from the list; items without an entry are hidden.
    void refreshRecentFiles();
    /// Applies the update rules to the toolbar buttons.
    void updateToolBar();
    /// Adds the accelerators of the command table to window as window-wide shortcuts.
    /// An accelerator of a command its update rule disables does nothing.
    void addAccelerators(QWidget* window);

    /// The top-level sub-menu at a position (0..8), or nullptr.
    QMenu* topMenu(int position) const;
    /// The menu item of a command id still in the menus, or nullptr.
    QAction* menuItem(uint32_t id) const;
    /// The top-level item naming the device.
    QAction* deviceItem() const { return deviceItem_; }
    /// The toolbar button of a command id, or nullptr.
    QAction* toolButton(uint32_t id) const;

signals:
    /// A command ran from a menu, a toolbar button or an accelerator.
    void commandRan(uint32_t id);

private:
    void buildMenus(QMenuBar* menuBar);
    void buildToolBar(QToolBar* toolBar);
    QAction* addItem(QMenu* menu, uint32_t id, const QString& caption);
    void removeItem(uint32_t id);
    void run(uint32_t id);
    void retipToolBar();

    QMenuBar* menuBar_ = nullptr;
    std::vector<QMenu*> topMenus_;
    QAction* deviceItem_ = nullptr;
    std::map<uint32_t, QAction*> items_;
    std::map<uint32_t, QAction*> buttons_;
    std::vector<QAction*> recentItems_;
    bool rebuilt_ = false;  // the first rebuild's removals happen once
};

/// Applies a command state word to an action: enabled with its tick from bit 1, or
/// disabled with its tick left alone.
void ApplyCommandState(int bits, QAction* action);

}  // namespace norvi
