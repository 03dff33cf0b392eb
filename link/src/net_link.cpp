#include "net_link.h"

#include "common/relaxed.h"
#include "link_state.h"

namespace zelk {

NetLinkState g_net;

void endNetworkSide() {
    g_net.netPhase = 0;
    g_net.netConnected = 0;
    g_net.searchCountdown = 0;
}

void netStep90() {}

void netStep360() {}

void netStep900() {
    g_link.net.ClockMain();
    if (g_net.searchCountdown != 0 && --g_net.searchCountdown == 0) {
        // The link search (serial and network) ends 18 s after Init unless a link came up.
        g_net.netPhase = 0;
        if (loadRelaxed(g_link.record->StartupStage) == 0) storeRelaxed(g_link.record->StartupStage, 1);
    }
}

void onDiscoveryReply(const NET_DISCOVERY_RET_DATA_STRUCT&) {}

void onControlReport(const uint8_t*) {}

void refreshConnectionStatus() { g_net.connectionStatus = g_link.net.GetConnectSt(nullptr); }

void networkIdentificationCheck(const uint8_t*) {}

void markDataReceived() {}

void hold(int) {}

uint8_t ioHold() { return 0; }

void resetNetLink() {
    endNetworkSide();
    g_net.connectionStatus = 0;
    g_net.rememberedDevice = {};
    g_net.challenge = {};
}

}  // namespace zelk
