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
    /// Starts discovery: FindDrivesStart.
    void FindDrives();
    /// Opens a discovery socket on the next local port, sends the request, arms 12 repeats.
    void FindDrivesStart();
    /// Opens the discovery socket on the next local port the local address can bind.
    void InitNetNet();
    /// Sends the 28-byte discovery request to the broadcast target, UDP port 8991.
    void SendDiscoveryDataPack();
    /// Every 900 ms: sends the request again while repeats are left.
    void ClockMain();
    /// A discovery reply: passed on as DiscoveryMsg when 112 bytes, checksum and tag match.
    void NetRecvDataDeal_Discovery(const uint8_t* bytes, int32_t count);

    // Channels: 1 control, 2 data.
    /// Remembers the bridge and connects both channels; 1, or 0 without a device.
    int32_t ConnectDevice(const NET_DISCOVERY_RET_DATA_STRUCT* device);
    /// ConnectNet(mode) with the remembered bridge.
    int32_t ReConnectDevice(int32_t mode);
    /// Mode 0 both channels, 1 control, 2 data, -1 close both; sends "ConnectNet:%d"; 1.
    int32_t ConnectNet(int32_t mode, const NET_DISCOVERY_RET_DATA_STRUCT* device);
    /// Replaces *socket by a new TCP socket registered with message and connecting,
    /// without waiting, to address (network order) : port (host order).
    void ConnectServerTcp(int* socket, uint32_t address, uint16_t port, uint32_t message);
    /// One send on the channel's socket; 1 sent, 0 not (a failure reconnects when asked).
    int32_t SendTcpDataToSocket(int32_t channel, int32_t reconnect, const uint8_t* bytes, int32_t count);
    /// Sends on the data channel, reconnecting it on failure.
    int32_t DataSendBuf(const uint8_t* bytes, int32_t count);
    /// Sends the test packet on the data channel and starts the receive count again.
    int32_t DataSendDebug();
    /// Every 900 ms: a heartbeat on the control channel, unless a full report held it off.
    void CtrAutoHeart();
    /// Sends the report as a full report (type 0xF0, envelope built in place); holds off
    /// the next two heartbeats.
    int32_t CtrSendPackTypeAll(USERINFCTR_REPORT_STRUCT* report);
    /// Sets 8 data bits, no parity, 1 stop bit in the report's format word, then sends it whole.
    int32_t CtrSendBaudUart_N_8_1(USERINFCTR_REPORT_STRUCT* report);
    /// Control-channel bytes: a valid 32-byte report is passed on as ControlReportMsg.
    void NetRecvDataDeal_Ctr(const uint8_t* bytes, int32_t count);
    /// Data-channel bytes: passed on as DataMsg (NotifyParam = count), then the rate text.
    void NetRecvDataDeal_Data(const uint8_t* bytes, int32_t count);

    /// Info notification: keeps the text, writes the type into NotifyParam, sends InfoMsg.
    void BrushRecvInfo(const char* text, int32_t type);
};
