/*
 * Ties the serial port, the network library and the program's shared record together behind one
 * exported class whose state lives in the globals g_link and g_net. Init stores the record pointer
 * and message definition that later calls depend on, so it has to run first. Window messages are
 * offered to the network library; the notifications it raises from them come back through
 * OnMessage and are sorted there to the discovery, control, data or info handler. ConnectComPortC
 * picks one link and shuts the other, and Exit takes down what Init started.
 */
#include "link/zelk_connect_c.h"

#include <cstring>

#include "capture_file.h"
#include "common/relaxed.h"
#include "late_search.h"
#include "link_state.h"
#include "net_link.h"
#include "platform/event_loop.h"
#include "port_refusal.h"
#include "port_search.h"
#include "receive_parser.h"
#include "record_init.h"
#include "request_scheduler.h"
#include "serial_handle.h"
#include "timer_schedule.h"
#include "trace.h"

using namespace zelk;

namespace {
constexpr uint32_t kTimerPeriodMs = 30;
constexpr int32_t kLowestNetVersion = 402;
constexpr int32_t kVersion = 405;
constexpr char kDeviceTag[] = "Zelk";
constexpr char kLocalPeerName[] = "Local_USB";

// A number of 0 in the definition marks a notification that is not in use, so it matches nothing,
// not even an incoming message 0.
bool is(uint32_t message, int32_t number) { return number != 0 && message == uint32_t(number); }
}  // namespace

int32_t CZelkConnectCApp::Init(platform::MessageTarget** mainWindow, DATA_CONNECT_MSG_DEF_STRUCT* msgDef,
                               T_ssDrives_* record) {
    g_link.record = record;
    g_link.mainWindow = mainWindow;
    if (!g_link.recordInitialised) {
        // The program reads its remembered ports (PortIndex.cfg) into PortMark before
        // Init; clearing them would make the start-up search forget every remembered port.
        uint8_t portMarks[sizeof record->PortMark];
        std::memcpy(portMarks, record->PortMark, sizeof portMarks);
        initialiseRecord(*record);
        std::memcpy(record->PortMark, portMarks, sizeof portMarks);
        g_link.recordInitialised = true;
    }
    std::memcpy(&g_link.msgDef, msgDef, sizeof g_link.msgDef);
    if (g_link.msgDef.LinkTimerId != 0) {
        const auto id = uint32_t(g_link.msgDef.LinkTimerId);
        // The qualified name is needed because the parameter mainWindow hides the function.
        // Killing first lets a repeated Init start the period afresh.
        platform::killTimer(zelk::mainWindow(), id);
        platform::setTimer(zelk::mainWindow(), id, kTimerPeriodMs, [](uint32_t) { linkTimerCallback(); });
    }
    g_net.netPhase = 0;
    g_net.netConnected = 0;
    g_net.searchCountdown = 20;
    g_net.challenge = drawChallenge();
    // Goes into the caller's struct, after g_link took its copy. It must be there before net.Init,
    // which copies the definition; discovery replies are later matched against that tag.
    std::memcpy(msgDef->DeviceTag, kDeviceTag, sizeof kDeviceTag);
    const int32_t result = g_link.net.Init(mainWindow, msgDef);
    // Must follow net.Init, which sets the repeat count to 0. This call replaces the socket opened
    // there by one on the next port, sends the first request and arms the 12 repeats.
    g_link.net.FindDrives();
    startPortSearchThread();
    return result;
}

// Returns 1 for a message that belongs to the link, even when a null wParam meant there was
// nothing to handle, and 0 for one the caller should treat as its own.
int32_t CZelkConnectCApp::OnMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    if (g_link.net.OnMessage(message, wParam, lParam) != 0) return 1;
    if (g_link.record == nullptr) return 0;
    const DATA_CONNECT_MSG_DEF_STRUCT& def = g_link.msgDef;
    // For data notifications NotifyParam holds the byte count, for info notifications the type.
    // The cast reads nothing, so it may stand before the message is identified.
    const auto* notified = reinterpret_cast<const DATA_CONNECT_MSG_DEF_STRUCT*>(lParam);
    if (is(message, def.DiscoveryMsg)) {
        if (wParam != 0) onDiscoveryReply(*reinterpret_cast<const NET_DISCOVERY_RET_DATA_STRUCT*>(wParam));
    } else if (is(message, def.ControlReportMsg)) {
        if (wParam != 0) onControlReport(reinterpret_cast<const uint8_t*>(wParam));
    } else if (is(message, def.DataMsg)) {
        // The test for a positive count comes before the conversion to size_t, where a negative
        // count would turn into a huge length.
        if (wParam != 0 && notified != nullptr && notified->NotifyParam > 0)
            parsePacketStream(reinterpret_cast<const uint8_t*>(wParam), size_t(notified->NotifyParam));
    } else if (is(message, def.InfoMsg)) {
        if (notified != nullptr && notified->NotifyParam == 1) refreshConnectionStatus();
        if (wParam != 0) Trace(reinterpret_cast<const char*>(wParam), 0);
    } else {
        return 0;
    }
    return 1;
}

// Kind 2 keeps the network and closes the serial port, kind 1 does the reverse, and other kinds
// return the result of a search that blocks the caller.
int32_t CZelkConnectCApp::ConnectComPortC() {
    T_ssDrives_* r = g_link.record;
    if (r == nullptr) return 0;
    Trace("ConnectComPortC", 3);
    switch (loadRelaxed(r->LinkKind)) {
        case 2:
            r->LinkInfo.ActiveLink = 2;
            closeSerialPort();
            return 1;
        case 1:
            r->LinkInfo.ActiveLink = 1;
            // Clearing the whole field first leaves no tail of a longer earlier name behind the
            // ten bytes copied next.
            std::memset(r->LinkInfo.PeerName, 0, sizeof r->LinkInfo.PeerName);
            std::memcpy(r->LinkInfo.PeerName, kLocalPeerName, sizeof kLocalPeerName);
            g_link.net.DeInit();
            endNetworkSide();
            return 1;
        default:
            return searchOnCallerThread();
    }
}

int32_t CZelkConnectCApp::ReadDataFromFileC(const char* path, T_ssDrives_* /*record*/) {
    return readCaptureFile(path);
}

int32_t CZelkConnectCApp::WriteDataToFileC(const char* path) { return writeCaptureFile(path); }

int32_t CZelkConnectCApp::SetSendSpecialDataC(const uint8_t* bytes, int32_t length, int32_t flags) {
    return setSendSpecialData(bytes, length, flags);
}

int32_t CZelkConnectCApp::SetRxDataEndPointC() {
    T_ssDrives_* r = g_link.record;
    if (r == nullptr) return 1;
    for (int32_t c = 0; c < r->ChannelCount && c < kChannelSlots; ++c) r->RingMark1[c] = r->WindowEnd[c];
    // CurrentChannel comes from the program or a capture file; keep the index inside the array.
    const int32_t current = r->CurrentChannel >= 0 && r->CurrentChannel < kChannelSlots ? r->CurrentChannel : 0;
    // The product is taken in 64 bits because times 31 overflows int32_t from 69,273,667 up. A
    // DipNumber of 1000 gives 31000 / 32 = 968, so a mark of 5000 leads to 4032 before masking.
    // With a mark smaller than back, the unsigned subtraction wraps and the mask folds the result
    // into the ring.
    const int32_t back = int32_t(int64_t(r->DipNumber[0]) * 31 / 32);  // truncated toward zero
    r->RingMark2 = (r->RingMark1[current] - uint32_t(back)) & kRingMask;
    return 1;
}

// The timer goes first, and the serial port is closed only after both searches have been told to
// stop and waited for.
int32_t CZelkConnectCApp::Exit() {
    if (g_link.msgDef.LinkTimerId != 0) platform::killTimer(zelk::mainWindow(), uint32_t(g_link.msgDef.LinkTimerId));
    DeInit();
    stopPortSearchThread();  // its stop request ends a late search too
    waitForLateSearch();
    closeSerialPort();
    return 1;
}

void CZelkConnectCApp::DeInit() {
    g_link.net.DeInit();
    endNetworkSide();
}

int32_t CZelkConnectCApp::GetVer() {
    // A netVersion function, when set, takes the place of the library's own answer. A result of
    // 402 or more yields 405; 401 would yield 0, which tells the caller that the pair does not
    // fit.
    const int32_t net = g_link.netVersion ? g_link.netVersion() : g_link.net.GetVer();
    return net >= kLowestNetVersion ? kVersion : 0;
}

int32_t CZelkConnectCApp::GetNetConnectSt(NET_DISCOVERY_RET_DATA_STRUCT* out) {
    // On a return of 0, out is left untouched.
    if (g_net.netConnected == 0 || out == nullptr) return 0;
    *out = g_net.rememberedDevice;
    return 1;
}

int32_t CZelkConnectCApp::LoadNetDiscoveryDataDefault(NET_DISCOVERY_RET_DATA_STRUCT* /*device*/) { return 1; }

int32_t CZelkConnectCApp::ConnectNewComPortC() { return startLateSearch(); }

int32_t CZelkConnectCApp::GetComPortRefusalC(COM_PORT_REFUSAL_STRUCT* out) {
    // A null out short-circuits to 0 before it can be dereferenced.
    return out != nullptr && lastPortRefusal(*out) ? 1 : 0;
}
