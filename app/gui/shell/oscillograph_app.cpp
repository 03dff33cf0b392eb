/*
 * Creates the main frame and then its view, in the order they depend on each other, and deletes
 * both through the frame, which owns the view.
 */
#include "gui/shell/oscillograph_app.h"

#include <QCoreApplication>
#include <QLayout>

#include "core/files/recent_files.h"
#include "gui/shell/main_frame.h"
#include "gui/shell/oscillograph_view.h"

namespace norvi {

CNorviOscillographApp::~CNorviOscillographApp() { ExitInstance(); }

bool CNorviOscillographApp::InitInstance() {
    QCoreApplication::setOrganizationName(kRegistryKey);
    QCoreApplication::setApplicationName("NorviOscillograph");
    LoadRecentFiles();

    auto* frame = new CMainFrame;
    if (!frame->PreCreateWindow() || !frame->OnCreate()) {
        delete frame;
        return false;
    }
    auto* view = new CNorviOscillographView(frame);
    frame->setCentralWidget(view);
    // The view's creation reads the frame's client area: lay the frame out first.
    frame->layout()->activate();
    // Set before the view's OnCreate, so that ExitInstance can delete the frame if that fails.
    frame_ = frame;
    if (view->OnCreate() != 0) {
        ExitInstance();
        return false;
    }
    frame->show();
    return true;
}

void CNorviOscillographApp::ExitInstance() {
    delete frame_;
    // Lets the destructor call this again, since deleting null does nothing.
    frame_ = nullptr;
}

}  // namespace norvi
