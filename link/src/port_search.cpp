#include "port_search.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "common/relaxed.h"
#include "identification.h"
#include "link_state.h"
#include "net_link.h"
#include "platform/clock.h"
#include "platform/worker_thread.h"
#include "port_refusal.h"
#include "serial_handle.h"
#include "trace.h"

namespace zelk {
namespace {

constexpr uint32_t kProbeMs = 1000;
constexpr uint32_t kRequestRepeatMs = 20;
constexpr uint32_t kRequestByteGapMs = 2;
constexpr size_t kProbeReadMax = 128;
constexpr size_t kWindowSize = 256;
constexpr int kWorkerSearches = 100;
constexpr uint32_t kReopenSpacingMs = 3000;
constexpr int32_t kSilentWatchdog = 100;  // 12 s without a status reply
constexpr uint8_t kPortMarked = 0xAA;
constexpr unsigned kPurgeAll =
    platform::kPurgeTxAbort | platform::kPurgeRxAbort | platform::kPurgeTxClear | platform::kPurgeRxClear;

struct PortSearchState {
    std::mutex searchMutex;  // one search at a time: the start-up thread's or the caller's
    std::atomic<bool> stopRequested{false};
    platform::WorkerThread worker;
};

PortSearchState g_search;

bool linkSettled(const T_ssDrives_& r) {
    return loadRelaxed(r.LinkKind) != 0 || loadRelaxed(r.StartupStage) != 0 || g_search.stopRequested;
}

// The reply ending at the window's last byte, if it is one.
enum class Reply { None, Matched, Extended };

// A reply of a model the program does not know, held until the next frame the device
// sends turns out to be the same reply.
struct HeldReply {
    uint8_t bytes[frames::kExtIdentReplySize] = {};
    size_t size = 0;
    uint64_t frame = 0;  // which 0xFF of the probe started it
};

// The last `size` bytes of the window when they can be a reply: 0xFF, the length byte and
// no other 0xFF. The answer never holds one and the model fields are text, so a 0xFF
// after the header means a lost byte let the next frame's start into the window.
const uint8_t* replyAtEnd(const uint8_t* window, size_t filled, size_t size, uint8_t lengthByte) {
    if (filled < size) return nullptr;
    const uint8_t* reply = window + filled - size;
    if (reply[0] != frames::kFrameStart || reply[1] != lengthByte) return nullptr;
    return std::memchr(reply + 2, frames::kFrameStart, size - 2) == nullptr ? reply : nullptr;
}

// A reply with the right answer is taken at once when it names a known model; any other
// only when the device's next frame is the same reply. A lost byte that something other
// than a 0xFF made up for turns a known model's fields into unknown ones, and a device
// that loses bytes at a steady pace repeats the same damage some frames later, never in
// the frame right after. `frame` counts the 0xFF bytes the probe has received.
bool confirmed(const uint8_t* reply, size_t size, uint64_t frame, HeldReply& held) {
    if (isKnownModel(reply + 2)) return true;
    if (held.size == size && held.frame + 1 == frame && std::memcmp(held.bytes, reply, size) == 0) return true;
    std::memcpy(held.bytes, reply, size);
    held.size = size;
    held.frame = frame;
    return false;
}

Reply examineWindow(T_ssDrives_& r, const uint8_t* window, size_t filled, uint64_t frame,
                    const IdentChallenge& challenge, HeldReply& held) {
    if (const uint8_t* reply = replyAtEnd(window, filled, frames::kIdentReplySize, frames::kIdentReplyLength)) {
        copyRelaxed(r.DeviceInfo, reply, frames::kIdentReplySize);
        const uint32_t answer = frames::bodyAnswer(reply + 2);
        const int32_t mode = answer == challenge.expectedStream ? 1 : answer == challenge.expectedBlock ? 2 : 0;
        const bool taken = mode != 0 && confirmed(reply, frames::kIdentReplySize, frame, held);
        storeRelaxed(r.AcqMode, taken ? mode : 0);
        if (taken) {
            applyModelFields(r, reply + 2);
            return Reply::Matched;
        }
    }
    if (const uint8_t* reply = replyAtEnd(window, filled, frames::kExtIdentReplySize, frames::kExtIdentReplyLength)) {
        const bool heldBack = frames::bodyAnswer(reply + 2) == challenge.expectedStream &&
                              !confirmed(reply, frames::kExtIdentReplySize, frame, held);
        if (!heldBack && extendedIdentificationCheck(r, reply + 2, challenge)) return Reply::Extended;
    }
    return Reply::None;
}

}  // namespace

bool probe(platform::SerialPort& port) {
    T_ssDrives_& r = *g_link.record;
    const IdentChallenge challenge = drawChallenge();
    const uint32_t start = platform::tickCount();
    const auto queues = port.status();
    // A device that streams unasked, or another program's traffic, fails at once.
    if (!queues || queues->inQueue != 0 || queues->outQueue != 0) return false;
    port.purge(platform::kPurgeTxAbort | platform::kPurgeTxClear);

    uint8_t window[kWindowSize];
    size_t filled = 0;
    HeldReply held;
    uint64_t frameStarts = 0;  // a reply at the window's end began with the last of them
    bool succeeded = false;
    bool sentOnce = false;
    uint32_t lastSent = start;
    while (platform::tickCount() - start < kProbeMs) {
        if (succeeded) return true;
        if (linkSettled(r)) return false;
        if (!sentOnce || platform::tickCount() - lastSent >= kRequestRepeatMs) {
            sentOnce = true;
            lastSent = platform::tickCount();
            for (uint8_t b : challenge.request) {
                port.write(&b, 1);
                platform::sleepMs(kRequestByteGapMs);
            }
        }
        const auto waiting = port.status();
        uint8_t chunk[kProbeReadMax];
        const long n = waiting && waiting->inQueue > 0
                           ? port.read(chunk, std::min<size_t>(waiting->inQueue, kProbeReadMax))
                           : 0;
        if (n <= 0) {
            platform::sleepMs(1);
            continue;
        }
        for (long i = 0; i < n && !succeeded; ++i) {
            if (filled == kWindowSize) {
                std::memmove(window, window + 1, kWindowSize - 1);
                --filled;
            }
            window[filled++] = chunk[i];
            if (chunk[i] == frames::kFrameStart) ++frameStarts;
            succeeded = examineWindow(r, window, filled, frameStarts, challenge, held) != Reply::None;
        }
    }
    return succeeded;
}

bool openPort(int port, uint32_t rate, bool skipProbe) {
    closeSerialPort();
    // The port is opened exclusively and configured raw: 8 data bits, no parity, one stop
    // bit, no flow control of any kind (CTS/DSR output flow and XON/XOFF stay off, as does
    // RTS handshaking, which a termios port cannot express separately), no character
    // replacement or stripping, DTR low. Reads and writes never block, which takes the
    // place of the overlapped I/O and time-outs of the original port settings, and the
    // driver's own queues take the place of the 1,024-byte queue sizes.
    const int number = port == 0 ? 256 : port;
    platform::PortOpenResult opened = platform::openComPortWithReason(number);
    notePortOpen(number, opened);  // a device this user may not open is told to the user
    std::unique_ptr<platform::SerialPort> p = std::move(opened.port);
    if (!p || !p->configure(rate)) return false;
    p->purge(kPurgeAll);
    if (!skipProbe && !probe(*p)) return false;
    p->purge(kPurgeAll);
    storeRelaxed(g_link.record->BaudRate, int32_t(rate));
    std::lock_guard lock(g_serial.mutex);
    g_serial.port = std::move(p);
    return true;
}

bool searchPorts() {
    T_ssDrives_& r = *g_link.record;
    const auto tryPort = [&](int p) {
        storeRelaxed(r.ComPort, uint8_t(p));
        for (uint32_t rate : kSearchRates) {
            if (linkSettled(r)) return false;
            if (openPort(p, rate, false)) return true;
        }
        return false;
    };
    bool found = false;
    for (int p = 256; p >= 1 && !found; --p)
        if (loadRelaxed(r.PortMark[p & 255]) == kPortMarked) found = tryPort(p);
    for (int p = 256; p >= 1 && !found; --p) {
        found = tryPort(p);
        if (found) storeRelaxed(r.PortMark[p & 255], kPortMarked);
    }
    if (found) g_link.deviceIdentified = true;
    return found;
}

void startPortSearchThread() {
    stopPortSearchThread();
    g_search.stopRequested = false;
    g_search.worker = platform::WorkerThread("zelk-portsearch", [] {
        T_ssDrives_& r = *g_link.record;
        bool found = false;
        {
            std::lock_guard lock(g_search.searchMutex);
            for (int i = 0; i < kWorkerSearches && !found && !linkSettled(r); ++i) {
                closeSerialPort();
                found = searchPorts();
            }
        }
        if (loadRelaxed(r.LinkKind) != 0 || loadRelaxed(r.StartupStage) != 0 || g_search.stopRequested) {
            closeSerialPort();
            Trace("ConnectCom EXIT!", 3);
        } else if (found) {
            storeRelaxed(r.LinkKind, 1);
            storeRelaxed(r.StartupStage, 1);
            endNetworkSide();
            Trace("ConnectCom OK!", 3);
        } else {
            Trace("ConnectCom ERR!", 3);
        }
    });
}

void stopPortSearchThread() {
    g_search.stopRequested = true;
    g_search.worker.join();
}

void waitForPortSearchThread() { g_search.worker.join(); }

int32_t searchOnCallerThread() {
    // Waits for a start-up search still in progress, which ends by itself now that the
    // link search is over.
    std::lock_guard lock(g_search.searchMutex);
    return searchPorts() ? 1 : 0;
}

bool reopenCheck(uint32_t& lastReopen) {
    T_ssDrives_& r = *g_link.record;
    const uint32_t now = platform::tickCount();
    if (!g_link.deviceIdentified || now - lastReopen < kReopenSpacingMs || r.ClockConnectHardware >= kSilentWatchdog)
        return false;
    lastReopen = now;
    openPort(loadRelaxed(r.ComPort), uint32_t(loadRelaxed(r.BaudRate)), true);
    return true;
}

void resetPortSearch() {
    stopPortSearchThread();
    g_search.stopRequested = false;
}

}  // namespace zelk
