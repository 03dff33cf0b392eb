#pragma once
// The two TCP channels to the bridge: control (1) and data (2). Connecting,
// reconnecting, sending, the heartbeat and full reports, and what arrives on them.

#include <cstdint>

#include "common/net_discovery_ret_data.h"
#include "common/userinfctr_report.h"

namespace lanvoy {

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

/// Heartbeats skipped after a full control report.
inline constexpr uint8_t kHeartbeatHoldOff = 2;
/// 8 data bits, 1 stop bit, no parity, flow_ctrl 1, in the low nine bits of the format word.
inline constexpr uint16_t kFormat_N_8_1 = 0x0A7;

}  // namespace lanvoy
