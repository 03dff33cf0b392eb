#include "core/state/link_calls.h"

#include "core/state/program_globals.h"

namespace norvi {

LinkCalls linkLibraryCalls() {
    return {
        [] { return g_link.GetVer(); },
        [](platform::MessageTarget** window, DATA_CONNECT_MSG_DEF_STRUCT* def, T_ssDrives_* record) {
            return g_link.Init(window, def, record);
        },
        [](NET_DISCOVERY_RET_DATA_STRUCT* device) { return g_link.LoadNetDiscoveryDataDefault(device); },
        [](NET_DISCOVERY_RET_DATA_STRUCT* out) { return g_link.GetNetConnectSt(out); },
        [] { return g_link.Exit(); },
    };
}

LinkCalls g_linkCalls = linkLibraryCalls();

}  // namespace norvi
