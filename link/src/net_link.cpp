/*
 * Runs the network link from three periodic steps and the events of the bridge's channels. A
 * discovery reply is offered to the main window; if accepted, netPhase becomes 1 and the 360 ms
 * step sends the identification request until networkIdentificationCheck passes a body, sets
 * netPhase and LinkKind to 2 and lets normal requests run. Control reports and data batches rearm
 * countdowns that the 900 ms step uses to detect silence. All of this shares g_net, and
 * g_link.record must be set before most of these functions run.
 */
#include "net_link.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "common/relaxed.h"
#include "link_state.h"
#include "platform/message_target.h"
#include "request_scheduler.h"
#include "trace.h"

namespace zelk {

NetLinkState g_net;

namespace {

constexpr int32_t kCountdownSteps = 10;  // 9 s of silence before a reconnect
constexpr int32_t kDataRetriesBeforeDiscovery = 3;
constexpr uint16_t kMinIdleTime = 5;
constexpr uint16_t kIoLineOn = 9;   // bit 1 clear: line active
constexpr uint16_t kIoLineOff = 11;

int boundedLength(const char* text, size_t size) { return int(strnlen(text, size)); }

std::string dotted(const uint8_t* ip) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, ip, text, sizeof text);
    return text;
}

// The bridge's IO line can be switched once a network link is up and its control channel
// has reported since the last reconnect.
bool ioLineSwitchable() { return loadRelaxed(g_link.record->LinkKind) == 2 && g_net.controlReportFlag; }

// The bridge's IO line, the network counterpart of the DTR pulse.
void switchIoLine(bool on) {
    if (!ioLineSwitchable()) return;
    // The edit goes into a copy so that rememberedReport keeps the IO state last taken from the
    // bridge.
    USERINFCTR_REPORT_STRUCT copy = g_net.rememberedReport;
    // Only the low four bits change: 0x95 becomes 0x99 for on and 0x9B for off.
    copy.IoWord = uint16_t((copy.IoWord & ~0x000Fu) | (on ? kIoLineOn : kIoLineOff));
    g_link.net.CtrSendPackTypeAll(&copy);
}

void traceDiscovery(const NET_DISCOVERY_RET_DATA_STRUCT& d) {
    TraceFormat(6, "%d MAC:%s MOD:%.*s.%d.%d IP:%s,(%d,%d) Name:%.*s IdleTimer=%d", g_net.discoveryReplies,
                HexDump(d.Mac, sizeof d.Mac).c_str(), boundedLength(d.ModelText, sizeof d.ModelText), d.ModelText,
                d.VersionSecond, d.VersionFirst, dotted(d.Ip).c_str(), d.DataPort, d.ControlPort,
                boundedLength(d.DeviceName, sizeof d.DeviceName), d.DeviceName, d.IdleTime);
}

void rememberPeer(T_ssDrives_& r, const NET_DISCOVERY_RET_DATA_STRUCT& d) {
    std::memcpy(r.LinkInfo.PeerMac, d.Mac, sizeof d.Mac);
    // The first address byte lands in the lowest bits: bytes 1, 2, 3, 4 give 0x04030201.
    r.LinkInfo.PeerIp = uint32_t(d.Ip[0]) | uint32_t(d.Ip[1]) << 8 | uint32_t(d.Ip[2]) << 16 | uint32_t(d.Ip[3]) << 24;
    // Clearing first and copying at most one byte less than the field keeps PeerName terminated
    // and free of remains of a longer name.
    std::memset(r.LinkInfo.PeerName, 0, sizeof r.LinkInfo.PeerName);
    std::memcpy(r.LinkInfo.PeerName, d.DeviceName,
                size_t(boundedLength(d.DeviceName, sizeof r.LinkInfo.PeerName - 1)));
}

}  // namespace

void endNetworkSide() {
    g_net.netPhase = 0;
    g_net.netConnected = 0;
    g_net.searchCountdown = 0;
}

void onDiscoveryReply(const NET_DISCOVERY_RET_DATA_STRUCT& device) {
    T_ssDrives_& r = *g_link.record;
    const bool linkUp = loadRelaxed(r.LinkKind) == 2;
    const bool sameDevice = std::memcmp(device.Mac, g_net.rememberedDevice.Mac, sizeof device.Mac) == 0;
    if (linkUp && !sameDevice) return;  // another bridge while the link is up
    // Stored before use because the window message and ConnectDevice are given pointers to this
    // copy, not to the argument.
    g_net.rememberedDevice = device;
    ++g_net.discoveryReplies;
    traceDiscovery(g_net.rememberedDevice);
    rememberPeer(r, g_net.rememberedDevice);
    if (linkUp) {
        // Rediscovered, possibly at a new address: both channels reconnect there.
        g_link.net.ConnectDevice(&g_net.rememberedDevice);
        return;
    }
    if (g_net.rememberedDevice.IdleTime < kMinIdleTime || g_link.msgDef.ConnectQueryMsg == 0) return;
    // Cleared so that an answer to an earlier query cannot count. The result is read right after
    // the send, so the handler must set ConnectAnswer to 1 before it returns.
    g_link.msgDef.ConnectAnswer = 0;
    platform::send(mainWindow(), uint32_t(g_link.msgDef.ConnectQueryMsg),
                   platform::WParam(&g_net.rememberedDevice), platform::LParam(&g_link.msgDef));
    if (g_link.msgDef.ConnectAnswer == 1) {
        g_link.net.ConnectDevice(&g_net.rememberedDevice);
        g_net.netConnected = 1;
        g_net.netPhase = 1;
    }
}

void netStep360() {
    if (g_net.netPhase == 1) {
        // 20 steps of 90 ms are 1.8 s, renewed every 360 ms, so the hold does not run out while
        // identification goes on.
        hold(20);
        if (g_net.connectionStatus & 2)
            g_link.net.DataSendBuf(g_net.challenge.request.data(), int32_t(g_net.challenge.request.size()));
    } else if (g_net.netPhase == 2 && loadRelaxed(g_link.record->LinkKind) == 2) {
        networkRequestPass();
    }
}

void networkIdentificationCheck(const uint8_t* body) {
    T_ssDrives_& r = *g_link.record;
    ++g_net.identAttempts;
    if (extendedIdentificationCheck(r, body, g_net.challenge)) {
        ++g_net.identSuccesses;
        g_net.netPhase = 2;
        storeRelaxed(r.LinkKind, 2);
        // Left running, this countdown would expire in netStep900 and put netPhase back to 0,
        // which would stop the requests of the new link.
        g_net.searchCountdown = 0;
        storeRelaxed(r.StartupStage, 1);
    }
    TraceFormat(3, "[%d / %d] %s", g_net.identSuccesses, g_net.identAttempts,
                HexDump(body, frames::kIdentBodySize).c_str());
    // Replaced after a pass and a failure alike, so a further reply to the old request is compared
    // with a new expected answer.
    g_net.challenge = drawChallenge();
}

void netStep900() {
    g_link.net.ClockMain();
    if (g_net.netConnected == 1) {
        if (g_net.connectionStatus & 1) g_link.net.CtrAutoHeart();
        // Zero means not armed: the first control report starts the countdown. Rearming after a
        // reconnect repeats the attempt every ten steps while silence lasts.
        if (g_net.controlCountdown != 0 && --g_net.controlCountdown == 0) {
            g_net.controlReportFlag = 0;
            g_link.net.ReConnectDevice(1);
            g_net.controlCountdown = kCountdownSteps;
        }
        if (g_net.dataCountdown == 0) {
            g_net.dataRetries = 0;
        } else if (--g_net.dataCountdown == 0) {
            g_net.dataFlag = 0;
            ++g_net.dataRetries;
            // Retry counts 1 and 2 reconnect the data channel. From 3 on a discovery is sent
            // instead, and onDiscoveryReply reconnects both channels if the same bridge answers.
            if (g_net.dataRetries < kDataRetriesBeforeDiscovery) {
                g_link.net.ReConnectDevice(2);
            } else {
                g_link.net.FindDrives();
                TraceFormat(5, "FindDrives %d", g_net.dataRetries);
            }
            g_net.dataCountdown = kCountdownSteps;
        }
    }
    if (g_net.searchCountdown != 0 && --g_net.searchCountdown == 0) {
        // The link search (serial and network) ends 18 s after Init unless a link came up.
        g_net.netPhase = 0;
        // Stage 1 with LinkKind still 0 means the search ended without a link;
        // extendedIdentificationCheck refuses bodies while the stage is not 0.
        if (loadRelaxed(g_link.record->StartupStage) == 0) storeRelaxed(g_link.record->StartupStage, 1);
    }
}

void refreshConnectionStatus() { g_net.connectionStatus = g_link.net.GetConnectSt(nullptr); }

void onControlReport(const uint8_t* bytes) {
    USERINFCTR_REPORT_STRUCT report;
    // Copied rather than cast, since the bytes need not be aligned for the struct; the caller must
    // supply at least sizeof report bytes.
    std::memcpy(&report, bytes, sizeof report);
    ++g_net.controlReports;
    USERINFCTR_REPORT_STRUCT& kept = g_net.rememberedReport;
    // An equal Crc is taken as unchanged settings, so kept stays as it is and nothing is traced.
    if (report.Crc != kept.Crc) {
        kept = report;
        const unsigned f = kept.Format;
        TraceFormat(3,
                    "%d CTR[ByteSize=%d Parity_en=%d Parity_mod=%d StopBits=%d baud_rate=%d flow_ctrl=%d IO=0x%X]",
                    g_net.controlReports, int(f & 3), int((f >> 6) & 1), int((f >> 4) & 3), int((f >> 2) & 3),
                    int(kept.BaudRate), int((f >> 7) & 3), unsigned(kept.IoWord));
    }
    g_net.controlReportFlag = 1;
    g_net.controlCountdown = kCountdownSteps;
    const unsigned io = kept.IoWord & 0xFF;
    // The reported line is compared with ioHold: inactive during a hold is switched on, active
    // without one is switched off. Either correction returns early, leaving the serial settings to
    // a later report.
    const bool lineInactive = (io & 2) != 0;
    // Only a switch that can happen takes this report's turn: while the identification
    // runs (no link yet) the bridge's serial side must still be set up, or a bridge at
    // another bit rate would keep its device out of reach for good.
    if (ioLineSwitchable() && lineInactive && g_net.ioHold != 0) {
        switchIoLine(true);
        return;
    }
    if (ioLineSwitchable() && !lineInactive && g_net.ioHold == 0) {
        switchIoLine(false);
        return;
    }
    if (kept.BaudRate != kBridgeBitRate) g_net.uartUpdateNeeded = 1;
    // Nothing is sent when the high nibble is already 9 and no update is pending.
    if ((io >> 4) == 9 && !g_net.uartUpdateNeeded) return;
    kept.BaudRate = kBridgeBitRate;
    // Clears bits 5 and 6 and sets bits 4 and 7, leaving the line bits alone: 0x6B becomes 0x9B.
    kept.IoWord = uint16_t((kept.IoWord & 0xFF9F) | 0x90);
    g_net.uartUpdateNeeded = 0;
    g_link.net.CtrSendBaudUart_N_8_1(&kept);
}

void markDataReceived() {
    g_net.dataFlag = 1;
    g_net.dataCountdown = kCountdownSteps;
}

void hold(int a) {
    if (loadRelaxed(g_link.record->LinkKind) == 1) {
        startDtrPulse();
        g_net.ioHold = 0;
        return;
    }
    cancelDtrPulse();
    // The bridge is told only when a hold begins, not at each renewal.
    if (g_net.ioHold == 0 && a != 0) switchIoLine(true);
    if (g_net.ioHold != 0 && a == 0) switchIoLine(false);
    // A shorter request does not cut a running hold: with 15 steps left, 20 raises it to 20 and 5
    // changes nothing. The value must fit in 8 bits.
    if (a >= g_net.ioHold) g_net.ioHold = uint8_t(a);
}

void netStep90() {
    // The off command goes out once, on the step from 1 to 0.
    if (g_net.ioHold != 0 && --g_net.ioHold == 0) switchIoLine(false);
}

uint8_t ioHold() { return g_net.ioHold; }

void resetNetLink() {
    endNetworkSide();
    g_net.connectionStatus = 0;
    g_net.rememberedDevice = {};
    g_net.challenge = {};
    g_net.rememberedReport = {};
    g_net.controlReportFlag = g_net.controlCountdown = 0;
    g_net.dataFlag = g_net.dataCountdown = g_net.dataRetries = 0;
    // Starts at 1, so the first report that gets as far as the serial settings sends them even if
    // the bit rate already matches.
    g_net.uartUpdateNeeded = 1;
    g_net.ioHold = 0;
    g_net.discoveryReplies = g_net.controlReports = g_net.identAttempts = g_net.identSuccesses = 0;
}

}  // namespace zelk
