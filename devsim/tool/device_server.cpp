/*
 * Carries bytes between a tty endpoint and a simulated device, driven by one poll loop. onLine
 * hands the host's bytes to the device, while tick passes on the line's settings and collects the
 * device's output, which flush writes. out_ and outPos_ hold what is still unsent, and wantWrite_
 * records whether the loop is asked to report the line writable. Signals have to be blocked before
 * run, which reads them through a descriptor. A lost line goes through fail, which sets the exit
 * code that run returns.
 */
#include "device_server.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"

namespace devsim {
namespace {

constexpr uint32_t kTickTimer = 1;
constexpr uint32_t kHangUpTimer = 2;
constexpr uint32_t kCloseTimer = 3;
constexpr uint32_t kReportTimer = 4;
constexpr uint32_t kTickMs = 2;
constexpr size_t kChunk = 4096;

sigset_t servedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    return set;
}

}  // namespace

DeviceServer::DeviceServer(platform::PollLoop& loop, TtyEndpoint& endpoint, SimDevice& device,
                           const ProgramOptions& options)
    : loop_(loop), endpoint_(endpoint), device_(device), options_(options) {}

DeviceServer::~DeviceServer() {
    loop_.forget(this);
    // The endpoint belongs to the caller, so its descriptor is only unwatched here and closed by
    // the endpoint itself.
    if (endpoint_.fd() >= 0) loop_.unwatchFd(endpoint_.fd());
    if (signalFd_ >= 0) {
        loop_.unwatchFd(signalFd_);
        ::close(signalFd_);
    }
}

bool blockServedSignals() {
    const sigset_t set = servedSignals();
    return sigprocmask(SIG_BLOCK, &set, nullptr) == 0;
}

int DeviceServer::run() {
    // The signals were blocked before the path was printed; they wait in the descriptor
    // and are handled on the loop's thread.
    const sigset_t set = servedSignals();
    if ((signalFd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC)) < 0) {
        std::fprintf(stderr, "zelk-devsim: cannot watch signals: %s\n", std::strerror(errno));
        return 1;
    }
    loop_.watchFd(signalFd_, platform::kWantRead, [this](unsigned) { onSignal(); });
    watchLine();
    loop_.setTimer(this, kTickTimer, kTickMs, [this](uint32_t) { tick(); });
    if (options_.hangupAfterMs != 0)
        loop_.setTimer(this, kHangUpTimer, options_.hangupAfterMs, [this](uint32_t) {
            // Timers repeat; without this the line would be hung up again after each further
            // interval.
            loop_.killTimer(this, kHangUpTimer);
            hangUp();
        });
    if (options_.closeAfterMs != 0)
        loop_.setTimer(this, kCloseTimer, options_.closeAfterMs, [this](uint32_t) {
            std::fprintf(stderr, "zelk-devsim: closing %s as asked\n", endpoint_.path().c_str());
            loop_.quit();
        });
    if (options_.reportEveryMs != 0)
        loop_.setTimer(this, kReportTimer, options_.reportEveryMs, [this](uint32_t) {
            std::fprintf(stderr, "zelk-devsim: counters: %s\n", countersText(device_.counters()).c_str());
        });
    loop_.run();
    return exitCode_;
}

// Called once by run and again by flush whenever wantWrite_ changes, since the interest is fixed
// at the time of the call.
void DeviceServer::watchLine() {
    const unsigned interest = platform::kWantRead | (wantWrite_ ? platform::kWantWrite : 0u);
    loop_.watchFd(endpoint_.fd(), interest, [this](unsigned ready) { onLine(ready); });
}

void DeviceServer::fail(const std::string& message) {
    std::fprintf(stderr, "zelk-devsim: %s\n", message.c_str());
    // quit only asks the loop to end, so callers return right after fail; run then hands this code
    // to main.
    exitCode_ = 1;
    loop_.quit();
}

void DeviceServer::onSignal() {
    signalfd_siginfo info;
    while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1)
            hangUp();
        else
            loop_.quit();
    }
}

// A failure is printed and serving goes on: SIGUSR1 on a real port, which cannot be hung up this
// way, changes nothing.
void DeviceServer::hangUp() {
    std::string error;
    if (endpoint_.hangUp(&error))
        std::fprintf(stderr, "zelk-devsim: hung up %s\n", endpoint_.path().c_str());
    else
        std::fprintf(stderr, "zelk-devsim: %s\n", error.c_str());
}

// Reading comes before the hang-up check, so that bytes the host wrote just before it left still
// reach the device.
void DeviceServer::onLine(unsigned ready) {
    if (ready & platform::kReadable) {
        uint8_t buf[kChunk];
        for (;;) {
            const ssize_t n = ::read(endpoint_.fd(), buf, sizeof buf);
            if (n > 0) {
                // The host may have set the line's rate just before it wrote.
                const uint32_t now = platform::tickCount();
                // A rate of 0 means unknown, and the device then keeps the rate it had.
                if (const uint32_t rate = endpoint_.bitRate(); rate != 0) device_.setBitRate(rate, now);
                device_.onHostBytes(buf, static_cast<size_t>(n), now);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
            // Set in the local copy, so that the block below handles the loss in this same call
            // even if the loop reported only readable.
            ready |= platform::kFdHangUp;  // end of file or EIO: the other side is gone
            break;
        }
    }
    if (ready & (platform::kFdHangUp | platform::kFdError)) {
        if (!endpoint_.isPty()) return fail("the line " + endpoint_.path() + " hung up");
        // A master only sees a hang-up when this end lost its own hold on the slave.
        std::string error;
        if (!endpoint_.holdSlave(&error)) return fail(error);
    }
    if (ready & platform::kWritable) flush();
}

// Writes as much as the line takes and keeps the rest. Called by tick for fresh output and by
// onLine once a full line has room again.
void DeviceServer::flush() {
    while (outPos_ < out_.size()) {
        const ssize_t n = ::write(endpoint_.fd(), out_.data() + outPos_, out_.size() - outPos_);
        if (n > 0) {
            outPos_ += static_cast<size_t>(n);
            continue;
        }
        // A full line, an interruption and EIO are not fatal: the bytes stay in out_ for a later
        // call.
        if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) return fail("cannot write to " + endpoint_.path());
        break;
    }
    // If 1000 of 4096 bytes were taken, outPos_ is 1000 and blocked is true; out_ is emptied once
    // the other 3096 are written. An empty out_ thus goes with outPos_ 0, which tick relies on
    // when it refills the buffer.
    const bool blocked = outPos_ < out_.size();
    if (!blocked) {
        out_.clear();
        outPos_ = 0;
    }
    // Write interest is asked for only while bytes wait: an idle line is nearly always writable
    // and would wake the loop without end.
    if (blocked != wantWrite_) {
        wantWrite_ = blocked;
        watchLine();
    }
}

void DeviceServer::tick() {
    const uint32_t now = platform::tickCount();
    // Rate and DTR are passed on before produce, so that this tick's output already follows them.
    const uint32_t rate = endpoint_.bitRate();
    if (rate != 0) device_.setBitRate(rate, now);
    if (auto dtr = endpoint_.hostDtr()) device_.setDtr(*dtr, now);
    // Nothing new while the line is still full: the device's own pacing then waits too.
    if (!out_.empty()) return;
    // Grown to a full chunk for produce to fill in place, then cut to the count it returns: 120
    // bytes produced shrink it from 4096 to 120, and none leave it empty for the next tick.
    out_.resize(kChunk);
    out_.resize(device_.produce(now, out_.data(), out_.size()));
    flush();
}

}  // namespace devsim
