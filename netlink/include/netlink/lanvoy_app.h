#pragma once
// The network transport library's interface: discovery of serial-to-Ethernet bridges by
// UDP broadcast and the TCP data and control channels to one of them, all driven by
// window messages. The class carries no data; the library keeps one set of process-global
// state (one bridge link per process). The link library owns the single instance.

#include <cstdint>

#include "common/data_connect_msg_def.h"
#include "common/net_discovery_ret_data.h"
#include "common/userinfctr_report.h"
#include "platform/message_target.h"

class CLanvoyApp {
public:
    /// Resets the channel state, keeps the window-handle address, copies the message
    /// definition and opens the discovery socket; returns 1.
    int32_t Init(platform::MessageTarget** mainWindow, const DATA_CONNECT_MSG_DEF_STRUCT* msgDef);
    /// Kills the NetTimerId timer, closes both TCP channels and the discovery socket.
    void DeInit();
    /// Socket events of the three socket messages; 1 when the message was one of them.
    int32_t OnMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    /// 402.
    int32_t GetVer();
    /// Connection status: bit 0 control up, bit 1 data up, bit 3 both were connected.
    int32_t GetConnectSt(NET_DISCOVERY_RET_DATA_STRUCT* unused);

    // Discovery.
    void FindDrives();
    void FindDrivesStart();
    void InitNetNet();
    void SendDiscoveryDataPack();
    void ClockMain();
    void NetRecvDataDeal_Discovery(const uint8_t* bytes, int32_t count);

    // Channels: 1 control, 2 data.
    int32_t ConnectDevice(const NET_DISCOVERY_RET_DATA_STRUCT* device);
    int32_t ReConnectDevice(int32_t mode);
    int32_t ConnectNet(int32_t mode, const NET_DISCOVERY_RET_DATA_STRUCT* device);
    void ConnectServerTcp(int* socket, uint32_t address, uint16_t port, uint32_t message);
    int32_t SendTcpDataToSocket(int32_t channel, int32_t reconnect, const uint8_t* bytes, int32_t count);
    int32_t DataSendBuf(const uint8_t* bytes, int32_t count);
    int32_t DataSendDebug();
    void CtrAutoHeart();
    int32_t CtrSendPackTypeAll(USERINFCTR_REPORT_STRUCT* report);
    int32_t CtrSendBaudUart_N_8_1(USERINFCTR_REPORT_STRUCT* report);
    void NetRecvDataDeal_Ctr(const uint8_t* bytes, int32_t count);
    void NetRecvDataDeal_Data(const uint8_t* bytes, int32_t count);

    /// Info notification: keeps the text, writes the type into NotifyParam, sends InfoMsg.
    void BrushRecvInfo(const char* text, int32_t type);
};
