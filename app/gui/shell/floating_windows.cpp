/*
 * Opens, moves and closes the program's floating windows for the core, which reaches them through
 * the ShellWindows object that InstallFloatingWindows registers. At most one extension window and
 * one history bar are kept at a time. Both are held by QPointer, which turns null when Qt destroys
 * the window, so that the next request makes a new one. The history bar follows RecordLive() only
 * when UpdateHistoryBar is called.
 */
#include "gui/shell/floating_windows.h"

#include <QPointer>

#include "core/state/channel_scale.h"
#include "core/state/program_globals.h"
#include "core/state/shell_windows.h"
#include "gui/shell/about_dialog.h"
#include "gui/shell/extension_window.h"
#include "gui/shell/history_bar.h"
#include "gui/shell/main_frame.h"

namespace norvi {
namespace {

// The main frame owns the floating windows, so that they stay with it and go with it.
QWidget* owner() { return findFrameByTitle(windowTitle); }

class QtShellWindows final : public ShellWindows {
public:
    void openExtensionWindow() override {
        if (extension_) return;
        extension_ = new CExtensionWindow(owner());
        extension_->show();
        // Paints the window at once instead of waiting for the event loop.
        extension_->repaint();
    }
    void moveExtensionWindow(int x, int y) override {
        if (extension_) extension_->move(x, y);
    }
    void showProductInformation() override {
        CAboutDialog box(owner());
        // exec() returns only when the box is closed, so it can live on the stack.
        box.exec();
    }

    QPointer<CExtensionWindow> extension_;
    QPointer<CHistoryBar> bar_;
};

QtShellWindows& windows() {
    static QtShellWindows instance;
    return instance;
}

}  // namespace

void InstallFloatingWindows() { setShellWindows(&windows()); }

void ReleaseFloatingWindows() {
    if (shellWindows() == &windows()) setShellWindows(nullptr);
    // Deleting a null pointer does nothing, so windows already closed need no check.
    delete windows().extension_;
    delete windows().bar_;
}

void UpdateHistoryBar() {
    QPointer<CHistoryBar>& bar = windows().bar_;
    if (RecordLive()) {
        // This also nulls the pointer, so a later call with the record no longer live creates a
        // new bar.
        delete bar;
        return;
    }
    if (bar) return;
    bar = new CHistoryBar(owner());
    bar->show();
    bar->repaint();
}

CExtensionWindow* extensionWindow() { return windows().extension_; }

CHistoryBar* historyBar() { return windows().bar_; }

}  // namespace norvi
