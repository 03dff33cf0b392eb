#pragma once
// The device link library's interface. The class carries no data: the library keeps its
// state in process globals (one device link per process) and every method works on it.
// Results are 1 for success and 0 for failure unless a method says otherwise.

#include <cstdint>

#include "common/com_port_refusal.h"
#include "common/data_connect_msg_def.h"
#include "common/net_discovery_ret_data.h"
#include "common/t_ss_drives.h"
#include "platform/message_target.h"

class CZelkConnectCApp {
public:
    /// Start-up: initialises the record on the first call, installs the 30 ms timer,
    /// starts bridge discovery and the port search. Returns the network library's Init result.
    int32_t Init(platform::MessageTarget** mainWindow, DATA_CONNECT_MSG_DEF_STRUCT* msgDef, T_ssDrives_* record);
    /// Window-message entry: 1 when the message was handled here or by the network library.
    int32_t OnMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    /// Commits the link kind once the link search has ended; with no link, searches once.
    int32_t ConnectComPortC();
    /// Loads a capture file into the record given to Init.
    int32_t ReadDataFromFileC(const char* path, T_ssDrives_* record);
    /// Writes the acquisition into a capture file.
    int32_t WriteDataToFileC(const char* path);
    /// Queues raw bytes for the serial port; 0 while earlier special data is pending.
    int32_t SetSendSpecialDataC(const uint8_t* bytes, int32_t length, int32_t flags);
    /// Sets the ring marks from the displayed windows.
    int32_t SetRxDataEndPointC();
    /// Shut-down: kills the timer, closes the network channels and the serial port.
    int32_t Exit();
    /// Shuts the network side down.
    void DeInit();
    /// 405 when the network library is version 402 or later, else 0.
    int32_t GetVer();
    /// 1 and the accepted network device in out; 0 (out untouched) when none was accepted.
    int32_t GetNetConnectSt(NET_DISCOVERY_RET_DATA_STRUCT* out);
    /// Takes the network device used last as the default; does nothing. Returns 1.
    int32_t LoadNetDiscoveryDataDefault(NET_DISCOVERY_RET_DATA_STRUCT* device);
    /// After the link search ended without a link, for a serial device that appeared
    /// since: searches the COM ports once more, on a thread of the library's own. A device
    /// found becomes the serial link and StartupStage becomes 1, as at start-up; else the
    /// stage goes back. 1 when the search started; 0 while a link exists, the search
    /// window is open or a search runs.
    int32_t ConnectNewComPortC();
    /// 1 and the serial device met last that exists but that this user may not open
    /// (EACCES or EPERM) in out; 0 (out untouched) when the searches met none.
    int32_t GetComPortRefusalC(COM_PORT_REFUSAL_STRUCT* out);
};
