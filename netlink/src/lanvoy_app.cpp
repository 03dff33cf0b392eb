// CLanvoyApp: the exported method set over the library's global state.

#include "netlink/lanvoy_app.h"


#include "channels.h"
#include "discovery.h"
#include "net_state.h"
#include "notify.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "socket_events.h"

using namespace lanvoy;

namespace {
// The link library accepts 402 or higher; with a lower number its own GetVer would return 0.
constexpr int32_t kVersion = 402;
}

int32_t CLanvoyApp::Init(platform::MessageTarget** mainWindow, const DATA_CONNECT_MSG_DEF_STRUCT* msgDef) {
    netState.connectStatus = 0;
    netState.byteTotal = 0;
    netState.rateStart = platform::tickCount();
    netState.heartbeatHoldOff = 0;
    // With no repeats left, ClockMain sends nothing until FindDrivesStart arms them.
    netState.discoveryRepeats = 0;
    netState.lastInfo[0] = '\0';
    netState.mainWindow = mainWindow;
    // Without a definition the message and timer numbers become 0, and DeInit then finds no timer
    // to kill.
    if (msgDef)
        netState.msgDef = *msgDef;
    else
        netState.msgDef = DATA_CONNECT_MSG_DEF_STRUCT{};
    // Has to follow the assignments above, because it registers the socket with the main window
    // under UdpSocketMsg. It sends no request, and Init returns 1 even if no port could be bound.
    InitNetNet();
    return 1;
}

// The definition and the window address stay stored, so discovery or a reconnect can be started
// again afterwards without another Init.
void CLanvoyApp::DeInit() {
    if (netState.msgDef.NetTimerId != 0)
        platform::killTimer(mainWindow(), static_cast<uint32_t>(netState.msgDef.NetTimerId));
    // Mode -1 closes both channels and clears the four status bits. It also sends the text
    // "ConnectNet:-1", so one more info notification goes out during shutdown.
    ConnectNet(-1, &netState.device);
    closeDiscoverySocket();
}

int32_t CLanvoyApp::OnMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    return onSocketMessage(message, wParam, lParam);
}

int32_t CLanvoyApp::GetVer() { return kVersion; }

// The argument is ignored. A value of 11 is 8 + 2 + 1: both channels up, with bit 3 set.
int32_t CLanvoyApp::GetConnectSt(NET_DISCOVERY_RET_DATA_STRUCT*) { return netState.connectStatus; }

// The lanvoy:: prefix matters here and in the forwarders below: inside the class the bare name
// finds the member itself, which would then call itself without end.
void CLanvoyApp::FindDrives() { lanvoy::FindDrives(); }
void CLanvoyApp::FindDrivesStart() { lanvoy::FindDrivesStart(); }
void CLanvoyApp::InitNetNet() { lanvoy::InitNetNet(); }
void CLanvoyApp::SendDiscoveryDataPack() { lanvoy::SendDiscoveryDataPack(); }
void CLanvoyApp::ClockMain() { lanvoy::ClockMain(); }
void CLanvoyApp::NetRecvDataDeal_Discovery(const uint8_t* bytes, int32_t count) {
    lanvoy::NetRecvDataDeal_Discovery(bytes, count);
}

int32_t CLanvoyApp::ConnectDevice(const NET_DISCOVERY_RET_DATA_STRUCT* device) { return lanvoy::ConnectDevice(device); }
int32_t CLanvoyApp::ReConnectDevice(int32_t mode) { return lanvoy::ReConnectDevice(mode); }
int32_t CLanvoyApp::ConnectNet(int32_t mode, const NET_DISCOVERY_RET_DATA_STRUCT* device) {
    return lanvoy::ConnectNet(mode, device);
}
void CLanvoyApp::ConnectServerTcp(int* socket, uint32_t address, uint16_t port, uint32_t message) {
    lanvoy::ConnectServerTcp(socket, address, port, message);
}
int32_t CLanvoyApp::SendTcpDataToSocket(int32_t channel, int32_t reconnect, const uint8_t* bytes, int32_t count) {
    return lanvoy::SendTcpDataToSocket(channel, reconnect, bytes, count);
}
int32_t CLanvoyApp::DataSendBuf(const uint8_t* bytes, int32_t count) { return lanvoy::DataSendBuf(bytes, count); }
int32_t CLanvoyApp::DataSendDebug() { return lanvoy::DataSendDebug(); }
void CLanvoyApp::CtrAutoHeart() { lanvoy::CtrAutoHeart(); }
// The caller's report is modified: packet type and envelope are written into it before sending.
int32_t CLanvoyApp::CtrSendPackTypeAll(USERINFCTR_REPORT_STRUCT* report) { return lanvoy::CtrSendPackTypeAll(report); }
int32_t CLanvoyApp::CtrSendBaudUart_N_8_1(USERINFCTR_REPORT_STRUCT* report) {
    return lanvoy::CtrSendBaudUart_N_8_1(report);
}
void CLanvoyApp::NetRecvDataDeal_Ctr(const uint8_t* bytes, int32_t count) { lanvoy::NetRecvDataDeal_Ctr(bytes, count); }
void CLanvoyApp::NetRecvDataDeal_Data(const uint8_t* bytes, int32_t count) {
    lanvoy::NetRecvDataDeal_Data(bytes, count);
}

// The link library refreshes its connection status for type 1; for other types it only traces the
// text.
void CLanvoyApp::BrushRecvInfo(const char* text, int32_t type) { lanvoy::BrushRecvInfo(text, type); }
