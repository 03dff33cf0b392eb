#pragma once
// The link library's side of a network link: which discovered bridge to use, the
// identification through its data channel, keeping both channels alive, rediscovery,
// the bridge's serial settings and its IO line, and the link-search window.

#include <atomic>
#include <cstdint>

#include "common/net_discovery_ret_data.h"
#include "common/userinfctr_report.h"
#include "identification.h"

namespace zelk {

inline constexpr uint32_t kBridgeBitRate = 2000000;

struct NetLinkState {
    // Shared with the port-search thread, which ends the network side when it finds a port.
    std::atomic<int32_t> netConnected{0};     // 1 once the program accepted a device
    std::atomic<int32_t> netPhase{0};         // 0 none, 1 identifying, 2 running
    std::atomic<int32_t> searchCountdown{0};  // 900 ms steps left in the link-search window
    int32_t connectionStatus = 0;             // bit 0 control up, bit 1 data up
    NET_DISCOVERY_RET_DATA_STRUCT rememberedDevice{};
    IdentChallenge challenge;                 // of the identification through the bridge
    USERINFCTR_REPORT_STRUCT rememberedReport{};
    int32_t controlReportFlag = 0;            // a report arrived since the last control reconnect
    int32_t controlCountdown = 0;
    int32_t dataFlag = 0;
    int32_t dataCountdown = 0;
    int32_t dataRetries = 0;
    int32_t uartUpdateNeeded = 1;             // the bridge's serial side must be set
    uint8_t ioHold = 0;                       // 90 ms steps the bridge's IO line stays active
    int32_t discoveryReplies = 0;
    int32_t controlReports = 0;
    int32_t identAttempts = 0;
    int32_t identSuccesses = 0;
};

extern NetLinkState g_net;

/// Ends the network side: phase 0, not connected, no search window left.
void endNetworkSide();

/// The 90 ms step.
void netStep90();
/// The 360 ms step.
void netStep360();
/// The 900 ms step.
void netStep900();

void onDiscoveryReply(const NET_DISCOVERY_RET_DATA_STRUCT& device);
void onControlReport(const uint8_t* report);
/// InfoMsg of type 1: a channel connected or closed.
void refreshConnectionStatus();
/// An extended identification body found in the packet stream.
void networkIdentificationCheck(const uint8_t* body);
/// A batch of packet-stream bytes arrived: the data channel is alive.
void markDataReceived();
/// Holds off samples for a steps of 90 ms: a DTR pulse on a COM port, the bridge's IO
/// line on the network.
void hold(int a);
/// 90 ms steps left during which the bridge's IO line stays active.
uint8_t ioHold();

void resetNetLink();

}  // namespace zelk
