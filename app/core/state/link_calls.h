#pragma once
// The link library calls whose effects reach beyond the record (the start-up and
// shutdown calls, the special data sent to the device, the capture files, the late port
// search and the ports it may not open), behind one door that a test replaces to watch
// their order and arguments, to play an older library, or to keep the real port search
// from starting. The door in place by default calls g_link.

#include <cstdint>

#include "common/com_port_refusal.h"
#include "common/data_connect_msg_def.h"
#include "common/net_discovery_ret_data.h"
#include "common/t_ss_drives.h"
#include "platform/message_target.h"

namespace norvi {

class LinkCalls {
public:
    virtual ~LinkCalls() = default;
    virtual int32_t GetVer();
    virtual int32_t Init(platform::MessageTarget** mainWindow, DATA_CONNECT_MSG_DEF_STRUCT* msgDef,
                         T_ssDrives_* record);
    virtual int32_t LoadNetDiscoveryDataDefault(NET_DISCOVERY_RET_DATA_STRUCT* device);
    virtual int32_t GetNetConnectSt(NET_DISCOVERY_RET_DATA_STRUCT* out);
    virtual int32_t Exit();
    /// (bytes, length, priority) -> 1 accepted, 0 busy.
    virtual int32_t SetSendSpecialDataC(const uint8_t* bytes, int32_t length, int32_t priority);
    /// The capture file calls (they touch files the test owns).
    virtual int32_t ReadDataFromFileC(const char* path, T_ssDrives_* record);
    virtual int32_t WriteDataToFileC(const char* path);
    /// Shuts the network side down (an Open during the start-up search).
    virtual void DeInit();
    /// The search for a serial device plugged in after the link search: 1 started, 0 not.
    virtual int32_t ConnectNewComPortC();
    /// 1 and the serial device met last that this user may not open; 0 when none.
    virtual int32_t GetComPortRefusalC(COM_PORT_REFUSAL_STRUCT* out);
};

/// Installs calls (a test's); nullptr puts back the ones that call g_link.
void setLinkCalls(LinkCalls* calls);
/// The calls in use.
LinkCalls& linkCalls();

}  // namespace norvi
