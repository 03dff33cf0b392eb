// zelk-devsim: a simulated acquisition device on a pseudo-terminal, a tty or behind a
// simulated serial-to-Ethernet bridge.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bridge_server.h"
#include "device_server.h"
#include "devsim/net_address.h"
#include "devsim/options.h"
#include "devsim/sim_device.h"
#include "platform/poll_loop.h"
#include "tty_endpoint.h"

namespace {

// Sets up and serves the bridge; any step that fails before the loop starts returns 1. Signals are
// blocked before the ready line is printed, because a caller may send one as soon as it has read
// that line.
int serveBridge(const devsim::ProgramOptions& options) {
    using namespace devsim;
    if (!blockBridgeSignals()) {
        std::perror("zelk-devsim: cannot block signals");
        return 1;
    }
    Bridge bridge(options.bridge.config);
    std::string error;
    if (!bridge.open(&error)) {
        std::fprintf(stderr, "zelk-devsim: %s\n", error.c_str());
        return 1;
    }
    // The first line tells the caller where the bridge listens; tests wait for it.
    std::cout << bridge.readyLine() << std::endl;
    const DeviceConfig& d = options.bridge.config.device;
    // Goes to stderr like the other messages here, which leaves stdout with the ready line alone.
    std::fprintf(stderr, "zelk-devsim: bridge %s (%s), %s %s family behind it\n",
                 options.bridge.config.identity.name.c_str(), macText(options.bridge.config.identity.mac).c_str(),
                 std::string(d.model->name).c_str(), std::string(familyName(d.family)).c_str());
    platform::PollLoop loop;
    platform::installEventLoop(&loop);
    int code = 0;
    {
        // The inner block destroys the server while the loop is still installed and alive, since
        // its destructor calls the loop.
        BridgeServer server(loop, bridge, options);
        code = server.run();
    }
    platform::installEventLoop(nullptr);
    // The bridge outlives the server, so the totals cover the whole run, up to the last callback.
    const BridgeCounters k = bridge.counters();
    std::fprintf(stderr,
                 "zelk-devsim: %llu discovery replies, %llu control and %llu data connections, %llu full reports, "
                 "%llu heartbeats, %llu bytes to the device, %llu to the host, %llu lost\n",
                 (unsigned long long)k.discoveryAnswered, (unsigned long long)k.controlConnections,
                 (unsigned long long)k.dataConnections, (unsigned long long)k.fullReports,
                 (unsigned long long)k.heartbeats, (unsigned long long)k.bytesToDevice,
                 (unsigned long long)k.bytesToHost, (unsigned long long)k.bytesLost);
    return code;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when setup or serving fails, and 0 otherwise, which
// includes an end by SIGTERM or SIGINT.
int main(int argc, char** argv) {
    using namespace devsim;
    // argv[0], the program's name, is left out.
    const ParseResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::fprintf(stderr, "zelk-devsim: %s\n", parsed.error.c_str());
        return 2;
    }
    const ProgramOptions& options = parsed.options;
    // The informational options are tested in this order and each returns at once: help together
    // with version prints only the usage text. None of them opens an endpoint or blocks a signal.
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs("zelk-devsim " NORVI_VERSION "\n", stdout);
        return 0;
    }
    if (options.listModels) {
        std::fputs(modelListText().c_str(), stdout);
        return 0;
    }

    // Branches off before any signal is blocked, because the bridge takes a different set, with
    // SIGUSR2 in it.
    if (options.endpoint == ProgramOptions::Endpoint::Bridge) return serveBridge(options);

    if (!blockServedSignals()) {
        std::perror("zelk-devsim: cannot block signals");
        return 1;
    }
    std::string error;
    // Bridge has returned above, so whatever is not Pty is opened as an existing port.
    std::unique_ptr<TtyEndpoint> endpoint = options.endpoint == ProgramOptions::Endpoint::Pty
                                                ? TtyEndpoint::createPty(options.baud, &error)
                                                : TtyEndpoint::openPort(options.portPath, options.baud, &error);
    // The null test comes first, so linkAt is called only on an endpoint that opened. After a
    // successful linkAt, path() is the link, and that is what gets printed below.
    if (!endpoint || (!options.linkPath.empty() && !endpoint->linkAt(options.linkPath, &error))) {
        std::fprintf(stderr, "zelk-devsim: %s\n", error.c_str());
        return 1;
    }
    // The first line is the path the host opens; tests wait for it.
    std::cout << endpoint->path() << std::endl;
    std::fprintf(stderr, "zelk-devsim: %s, %s family, serving %s\n", std::string(options.device.model->name).c_str(),
                 std::string(familyName(options.device.family)).c_str(), endpoint->path().c_str());

    SimDevice device(options.device);
    // Declared after the endpoint and the device, so it is destroyed before them, while what its
    // callbacks refer to still exists.
    platform::PollLoop loop;
    platform::installEventLoop(&loop);
    int code = 0;
    {
        // The inner block ends the server first: its destructor needs the loop and the endpoint's
        // descriptor.
        DeviceServer server(loop, *endpoint, device, options);
        code = server.run();
    }
    platform::installEventLoop(nullptr);
    // Printed after a failed run too, since a lost line ends the loop in the ordinary way and only
    // the code differs.
    const DeviceCounters k = device.counters();
    std::fprintf(stderr,
                 "zelk-devsim: %llu bytes sent (%llu dropped), %llu status, %llu blocks, %llu headers, "
                 "%llu identification replies, %llu overruns, %u frames rejected\n",
                 (unsigned long long)k.bytesSent, (unsigned long long)k.bytesDropped,
                 (unsigned long long)k.statusReplies, (unsigned long long)k.dataBlocks,
                 (unsigned long long)k.packetHeaders, (unsigned long long)k.identReplies,
                 (unsigned long long)device.overruns(), device.rejectedFrames());
    // 0 after a signal or the close timer, 1 if signals could not be watched or the line failed.
    return code;
}
