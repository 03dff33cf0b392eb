#pragma once
// The link library calls of the start-up and the shutdown, as entries a test can replace
// to watch the order and the arguments (or to play an older library) without starting
// the real port search. By default every entry calls g_link.

#include <cstdint>

#include "common/data_connect_msg_def.h"
#include "common/net_discovery_ret_data.h"
#include "common/t_ss_drives.h"
#include "platform/message_target.h"

namespace norvi {

struct LinkCalls {
    int32_t (*GetVer)();
    int32_t (*Init)(platform::MessageTarget** mainWindow, DATA_CONNECT_MSG_DEF_STRUCT* msgDef, T_ssDrives_* record);
    int32_t (*LoadNetDiscoveryDataDefault)(NET_DISCOVERY_RET_DATA_STRUCT* device);
    int32_t (*GetNetConnectSt)(NET_DISCOVERY_RET_DATA_STRUCT* out);
    int32_t (*Exit)();
};

/// The calls into g_link.
LinkCalls linkLibraryCalls();
/// The entries in use; a test restores them with g_linkCalls = linkLibraryCalls().
extern LinkCalls g_linkCalls;

}  // namespace norvi
