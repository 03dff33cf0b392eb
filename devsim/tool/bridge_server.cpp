/*
 * Drives one Bridge from a poll loop with timers and a signal descriptor. blockBridgeSignals comes
 * first, so that signals wait to be read; run then registers the callbacks and stays in the loop
 * until one of them calls quit. The callbacks run from that loop and share the bridge, which the
 * caller owns along with the loop.
 */
#include "bridge_server.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"

namespace devsim {
namespace {

constexpr uint32_t kServiceTimer = 1;
constexpr uint32_t kDropDataTimer = 2;
constexpr uint32_t kCloseTimer = 3;
constexpr uint32_t kReportTimer = 4;
constexpr uint32_t kServiceMs = 1;

sigset_t bridgeSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaddset(&set, s);
    return set;
}

}  // namespace

bool blockBridgeSignals() {
    const sigset_t set = bridgeSignals();
    return sigprocmask(SIG_BLOCK, &set, nullptr) == 0;
}

BridgeServer::BridgeServer(platform::PollLoop& loop, Bridge& bridge, const ProgramOptions& options)
    : loop_(loop), bridge_(bridge), options_(options) {}

BridgeServer::~BridgeServer() {
    // The registered lambdas capture this, and the loop outlives the server, so they have to be
    // withdrawn here.
    loop_.forget(this);
    if (signalFd_ >= 0) {
        // Unwatched before it is closed, because the kernel may give a closed number to the next
        // descriptor opened.
        loop_.unwatchFd(signalFd_);
        ::close(signalFd_);
    }
}

int BridgeServer::run() {
    const sigset_t set = bridgeSignals();
    // Only blocked signals wait in this descriptor; an unblocked SIGTERM would take its default
    // action and end the process before the counters are printed.
    if ((signalFd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC)) < 0) {
        std::fprintf(stderr, "zelk-devsim: cannot watch signals: %s\n", std::strerror(errno));
        return 1;
    }
    loop_.watchFd(signalFd_, platform::kWantRead, [this](unsigned) { onSignal(); });
    loop_.setTimer(this, kServiceTimer, kServiceMs, [this](uint32_t) { bridge_.service(platform::tickCount()); });
    if (options_.bridge.dropDataAfterMs != 0)
        loop_.setTimer(this, kDropDataTimer, options_.bridge.dropDataAfterMs, [this](uint32_t) {
            // Timers repeat, so this one removes itself to drop the connection once.
            loop_.killTimer(this, kDropDataTimer);
            std::fprintf(stderr, "zelk-devsim: dropping the data connection as asked\n");
            bridge_.dropDataConnection();
        });
    if (options_.closeAfterMs != 0)
        loop_.setTimer(this, kCloseTimer, options_.closeAfterMs, [this](uint32_t) {
            std::fprintf(stderr, "zelk-devsim: closing the bridge as asked\n");
            loop_.quit();
        });
    if (options_.reportEveryMs != 0)
        loop_.setTimer(this, kReportTimer, options_.reportEveryMs, [this](uint32_t) {
            const BridgeCounters k = bridge_.counters();
            std::fprintf(stderr, "zelk-devsim: counters: %s, %llu data connections, %llu discovery replies\n",
                         countersText(bridge_.device().counters()).c_str(), (unsigned long long)k.dataConnections,
                         (unsigned long long)k.discoveryAnswered);
        });
    loop_.run();
    return 0;
}

void BridgeServer::onSignal() {
    signalfd_siginfo info;
    // Reads until the non-blocking descriptor is empty. Pending signals of one number merge: two
    // quick SIGUSR2 may arrive as one and switch discovery once.
    while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1) {
            std::fprintf(stderr, "zelk-devsim: dropping the data connection\n");
            bridge_.dropDataConnection();
        } else if (info.ssi_signo == SIGUSR2) {
            bridge_.setAnswerDiscovery(!bridge_.answersDiscovery());
            std::fprintf(stderr, "zelk-devsim: discovery %s\n", bridge_.answersDiscovery() ? "answered" : "not answered");
        } else {
            // Of the four blocked signals, SIGTERM and SIGINT are left here.
            loop_.quit();
        }
    }
}

}  // namespace devsim
