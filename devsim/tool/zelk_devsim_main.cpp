// zelk-devsim: a simulated acquisition device on a pseudo-terminal or a tty.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "device_server.h"
#include "devsim/options.h"
#include "devsim/sim_device.h"
#include "platform/poll_loop.h"
#include "tty_endpoint.h"

int main(int argc, char** argv) {
    using namespace devsim;
    const ParseResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::fprintf(stderr, "zelk-devsim: %s\n", parsed.error.c_str());
        return 2;
    }
    const ProgramOptions& options = parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.listModels) {
        std::fputs(modelListText().c_str(), stdout);
        return 0;
    }

    if (!blockServedSignals()) {
        std::perror("zelk-devsim: cannot block signals");
        return 1;
    }
    std::string error;
    std::unique_ptr<TtyEndpoint> endpoint = options.endpoint == ProgramOptions::Endpoint::Pty
                                                ? TtyEndpoint::createPty(options.baud, &error)
                                                : TtyEndpoint::openPort(options.portPath, options.baud, &error);
    if (!endpoint) {
        std::fprintf(stderr, "zelk-devsim: %s\n", error.c_str());
        return 1;
    }
    // The first line is the path the host opens; tests wait for it.
    std::cout << endpoint->path() << std::endl;
    std::fprintf(stderr, "zelk-devsim: %s, %s family, serving %s\n", std::string(options.device.model->name).c_str(),
                 std::string(familyName(options.device.family)).c_str(), endpoint->path().c_str());

    SimDevice device(options.device);
    platform::PollLoop loop;
    platform::installEventLoop(&loop);
    int code = 0;
    {
        DeviceServer server(loop, *endpoint, device, options);
        code = server.run();
    }
    platform::installEventLoop(nullptr);
    const DeviceCounters k = device.counters();
    std::fprintf(stderr,
                 "zelk-devsim: %llu bytes sent (%llu dropped), %llu status, %llu blocks, %llu headers, "
                 "%llu identification replies, %llu overruns, %u frames rejected\n",
                 (unsigned long long)k.bytesSent, (unsigned long long)k.bytesDropped,
                 (unsigned long long)k.statusReplies, (unsigned long long)k.dataBlocks,
                 (unsigned long long)k.packetHeaders, (unsigned long long)k.identReplies,
                 (unsigned long long)device.overruns(), device.rejectedFrames());
    return code;
}
