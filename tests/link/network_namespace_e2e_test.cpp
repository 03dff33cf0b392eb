// End to end across two network namespaces that this test creates and joined by a veth
// pair of its own: the bridge program runs in one, the link library (this thread) in the
// other, and discovery uses the product's real 255.255.255.255 broadcast. Needs root and
// the ip tool; skipped otherwise. Nothing is created in, or sent to, the machine's own
// network namespace, and the namespaces are deleted when the test ends.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_on_loop.h"
#include "common/relaxed.h"
#include "devsim/devsim_program.h"  // tests/devsim: the ready line of zelk-devsim --bridge
#include "link/zelk_connect_c.h"
#include "link_fixture.h"
#include "net_link.h"
#include "net_state.h"
#include "platform/poll_loop.h"
#include "port_search.h"
#include "support/child_process.h"
#include "support/recording_window.h"
#include "test_seams.h"

extern char** environ;

namespace {

using testing_support::g_record;

std::string ipTool() {
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

// Runs the ip tool with args, its output discarded; true when it exits with 0.
bool ip(const std::vector<std::string>& args) {
    std::string tool = ipTool();
    std::vector<std::string> all = args;
    std::vector<char*> argv{tool.data()};
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two namespaces joined by a veth pair: 10.201.0.1/24 (host side) and 10.201.0.2/24
// (bridge side). The pair is created inside the namespaces, never in the caller's.
class Namespaces {
public:
    Namespaces() {
        const std::string id = std::to_string(getpid() % 100000);
        host = "zelk-h" + id;
        bridge = "zelk-b" + id;
        const std::string vh = "zvh" + id, vb = "zvb" + id;
        ready = ip({"netns", "add", host}) && ip({"netns", "add", bridge}) &&
                ip({"link", "add", vh, "netns", host, "type", "veth", "peer", "name", vb, "netns", bridge}) &&
                ip({"-n", host, "addr", "add", "10.201.0.1/24", "dev", vh}) &&
                ip({"-n", bridge, "addr", "add", "10.201.0.2/24", "dev", vb}) &&
                ip({"-n", host, "link", "set", "lo", "up"}) && ip({"-n", bridge, "link", "set", "lo", "up"}) &&
                ip({"-n", host, "link", "set", vh, "up"}) && ip({"-n", bridge, "link", "set", vb, "up"});
    }
    ~Namespaces() {
        leave();
        ip({"netns", "del", host});  // takes the veth pair with it
        ip({"netns", "del", bridge});
    }
    /// Moves this thread (and the sockets it creates from now on) into the host namespace.
    bool enterHost() {
        own_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int target = open(("/run/netns/" + host).c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = own_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
        if (target >= 0) close(target);
        return entered;
    }
    void leave() {
        if (own_ < 0) return;
        EXPECT_EQ(0, setns(own_, CLONE_NEWNET));
        close(own_);
        own_ = -1;
    }

    std::string host, bridge;
    bool ready = false;

private:
    int own_ = -1;
};

TEST(NetworkNamespaceE2E, DiscoveredByTheRealBroadcastAndAcquired) {
    if (geteuid() != 0 || ipTool().empty()) GTEST_SKIP() << "needs root and the ip tool";
    Namespaces ns;
    if (!ns.ready) GTEST_SKIP() << "network namespaces or veth pairs are not available here";

    testing_support::ChildProcess program;
    ASSERT_TRUE(program.start(ipTool(), {"netns", "exec", ns.bridge, ZELK_DEVSIM_PATH, "--bridge", "--bind",
                                         "10.201.0.2", "--allow-any", "--hear-broadcast", "255.255.255.255",
                                         "--mac", "02:5A:45:10:20:77", "--signal", "1=sine:50"}));
    const auto line = program.firstLine(5000);
    ASSERT_TRUE(line);
    devsimprogram::ReadyLine ready;
    ASSERT_TRUE(devsimprogram::parseReadyLine(*line, &ready)) << *line;

    ASSERT_TRUE(ns.enterHost());
    zelk::resetLibraryForTests();
    lanvoy::resetNetState();
    nete2e::NetSettingsForTest settings;
    setenv("NORVI_NET_LOCAL", "10.201.0.1", 1);
    setenv("NORVI_NET_BROADCAST", "255.255.255.255", 1);
    lanvoy::reloadNetSettings();
    platform::PollLoop loop;
    platform::installEventLoop(&loop);
    testing_support::RecordingWindow window;
    CZelkConnectCApp app;
    int queries = 0;
    window.handler = [&](uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
        if (m == nete2e::kConnectQueryMsg) {
            ++queries;
            nete2e::acceptDevice(g_record, w, l);
            return 1;
        }
        return app.OnMessage(m, w, l);
    };
    platform::MessageTarget* handle = &window;
    DATA_CONNECT_MSG_DEF_STRUCT msgDef = testing_support::programMessageDefinition();

    app.Init(&handle, &msgDef, &g_record);
    g_record.TimeSizeAdj = 28;
    const bool up = loop.runUntil(
        [] { return loadRelaxed(g_record.LinkKind) == 2 && loadRelaxed(g_record.StartupStage) == 1; }, 5000);
    zelk::waitForPortSearchThread();
    EXPECT_TRUE(up) << "phase " << zelk::g_net.netPhase;
    EXPECT_EQ(1, queries);
    EXPECT_EQ(inet_addr("10.201.0.2"), g_record.LinkInfo.PeerIp);
    EXPECT_EQ(0x77, g_record.LinkInfo.PeerMac[5]);
    EXPECT_EQ(ready.dataPort, g_record.LinkInfo.ProposedDevice.DataPort);
    const uint32_t start = g_record.PointComData[0];
    EXPECT_TRUE(loop.runUntil([&] { return g_record.PointComData[0] - start >= 3000; }, 5000));

    app.Exit();
    zelk::resetLibraryForTests();
    lanvoy::resetNetState();
    platform::installEventLoop(nullptr);
    ns.leave();
    program.stop();
}

}  // namespace
