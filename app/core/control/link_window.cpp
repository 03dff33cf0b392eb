/*
 * Connects a window procedure to the link library: FillMessageDefinition sets the timer and
 * message numbers, and OfferLinkMessage passes messages on and recognises the connect query by its
 * number in g_msgDef.
 */
#include "core/control/link_window.h"

#include <cstddef>
#include <cstring>

#include "core/state/program_globals.h"

namespace norvi {

void FillMessageDefinition(DATA_CONNECT_MSG_DEF_STRUCT& def) {
    def.NetTimerId = 10;
    def.LinkTimerId = 11;
    def.UdpSocketMsg = 1125;
    def.CtrlSocketMsg = 1126;
    def.DataSocketMsg = 1127;
    def.DiscoveryMsg = 1128;
    def.ControlReportMsg = 1129;
    def.DataMsg = 1130;
    def.InfoMsg = 1131;
    def.ConnectQueryMsg = 1132;
    def.Reserved14 = 0;
}

int32_t OfferLinkMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam, bool acceptBridges) {
    const int32_t handled = g_link.OnMessage(message, wParam, lParam);
    // The test for 0 keeps message 0 from matching a definition that has not been filled.
    if (handled != 0 || !acceptBridges || g_msgDef.ConnectQueryMsg == 0 || message != uint32_t(g_msgDef.ConnectQueryMsg))
        return handled;
    // The proposed device goes into the record before the library reads the answer.
    if (wParam != 0)
        std::memcpy(&g_drives.LinkInfo.ProposedDevice, reinterpret_cast<const void*>(wParam),
                    sizeof(NET_DISCOVERY_RET_DATA_STRUCT));
    if (lParam != 0) {
        const int32_t accept = 1;
        std::memcpy(reinterpret_cast<char*>(lParam) + offsetof(DATA_CONNECT_MSG_DEF_STRUCT, ConnectAnswer), &accept,
                    sizeof accept);
    }
    // Still 0 after accepting: the answer travels through ConnectAnswer, not through the result.
    return handled;
}

}  // namespace norvi
