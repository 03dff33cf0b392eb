/*
 * Defines the one g_link instance, reads the main window through the caller's variable, and
 * restores fields to load-time values.
 */
#include "link_state.h"

namespace zelk {

LinkState g_link;

platform::MessageTarget* mainWindow() {
    return g_link.mainWindow ? *g_link.mainWindow : nullptr;
}

void resetLinkState() {
    g_link.record = nullptr;
    g_link.mainWindow = nullptr;
    g_link.msgDef = {};
    g_link.recordInitialised = false;
    g_link.deviceIdentified = false;
    g_link.netVersion = nullptr;
}

}  // namespace zelk
