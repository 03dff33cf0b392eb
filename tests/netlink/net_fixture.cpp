/*
 * Runs the bench the network tests stand on: real loopback sockets play the bridge while the
 * library runs on a virtual clock. The fixture prepares the environment, the loop and the message
 * numbers, then starts the library through restart(). From there each message reaches
 * RecordingWindow::windowProc, which offers it to the library first and files it either as a
 * claimed socket event or as a notification. pumpUntil drives that path by stepping virtual time
 * while the kernel moves bytes in real time. connectBridge builds on all of it and leaves the
 * bridge's two ends in controlConn and dataConn.
 */
#include "net_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "net_settings.h"
#include "net_state.h"
#include "platform/event_loop.h"

namespace nettest {
namespace {

// The address is already in network order and is stored as it is; only the port is converted from
// host order.
sockaddr_in ipv4(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}

std::string dotted(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{address};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// poll also reports errors and hang-ups, so true does not promise data and callers still check the
// result of their read or accept. A failed poll counts as not readable.
bool waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

const Loopback& loopback() {
    static const Loopback addresses = [] {
        const unsigned pid = static_cast<unsigned>(::getpid());
        // Both parts stay within 1 to 254. Process 1000 gives a = 1 + 238 = 239 and b = 1 + 3 = 4,
        // so its local address is 127.239.4.1. Two processes get the same pair only when their ids
        // are equal modulo 64516.
        const uint32_t a = 1 + pid % 254, b = 1 + (pid / 254) % 254;
        auto make = [&](uint32_t host) { return htonl(0x7F000000u | a << 16 | b << 8 | host); };
        Loopback l{make(1), make(2), make(3), {}, {}, {}};
        l.localText = dotted(l.local);
        l.bridgeText = dotted(l.bridge);
        l.strangerText = dotted(l.stranger);
        return l;
    }();
    return addresses;
}

platform::LResult RecordingWindow::windowProc(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    // The event is filed after OnMessage returns, so notifications sent while handling it are
    // already in sent when it appears in socketEvents.
    if (app && app->OnMessage(message, wParam, lParam)) {
        socketEvents.emplace_back(message, lParam);
        return 1;
    }
    Sent s{message, 0, {}, {}, false};
    // A timer message has its id in wParam. It has to leave here, before lParam and wParam are
    // taken for pointers below.
    if (message == platform::kTimerMessage) {
        s.notifyParam = static_cast<int32_t>(wParam);
        sent.push_back(std::move(s));
        return 0;
    }
    if (const auto* def = reinterpret_cast<const DATA_CONNECT_MSG_DEF_STRUCT*>(lParam)) {
        s.notifyParam = def->NotifyParam;
        s.lParamIsDefinition = def->DiscoveryMsg == kDiscoveryMsg && def->DataMsg == kDataMsg && def->InfoMsg == kInfoMsg;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(wParam);
    // The copy length depends on the message: two have a fixed size, and data messages give their
    // byte count in NotifyParam. With any other message, a null pointer or a count of zero or
    // less, data stays empty.
    size_t size = 0;
    if (message == kDiscoveryMsg) size = 92;
    if (message == kControlReportMsg) size = 32;
    if (message == kDataMsg && s.notifyParam > 0) size = static_cast<size_t>(s.notifyParam);
    if (bytes && size) s.data.assign(bytes, bytes + size);
    if (message == kInfoMsg && bytes) s.text = reinterpret_cast<const char*>(bytes);
    sent.push_back(std::move(s));
    return 0;
}

std::vector<Sent> RecordingWindow::of(int32_t message) const {
    std::vector<Sent> result;
    for (const Sent& s : sent)
        if (s.message == static_cast<uint32_t>(message)) result.push_back(s);
    return result;
}

std::vector<std::string> RecordingWindow::infoTexts() const {
    std::vector<std::string> texts;
    for (const Sent& s : of(kInfoMsg)) texts.push_back(s.text);
    return texts;
}

UdpPeer::~UdpPeer() {
    if (fd_ >= 0) ::close(fd_);
}

bool UdpPeer::bind(uint32_t address, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = ipv4(address, port);
    // When binding fails the descriptor stays in fd_, and the destructor closes it.
    return fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

void UdpPeer::sendTo(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes) const {
    sockaddr_in to = ipv4(address, port);
    ASSERT_EQ(::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
}

std::optional<std::vector<uint8_t>> UdpPeer::receive(int timeoutMs) const {
    if (!waitReadable(fd_, timeoutMs)) return std::nullopt;
    // Larger than the biggest UDP payload over IPv4 (65,507 bytes), so no datagram is cut. An
    // empty datagram comes back as an empty vector, which differs from the nullopt of a time-out.
    std::vector<uint8_t> buffer(70000);
    ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

TcpListener::TcpListener(uint32_t address) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose a free one; getsockname then writes the choice back into a,
    // from which port_ is taken.
    sockaddr_in a = ipv4(address, 0);
    socklen_t length = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        ADD_FAILURE() << "cannot listen on " << dotted(address);
    port_ = ntohs(a.sin_port);
}

TcpListener::~TcpListener() {
    if (fd_ >= 0) ::close(fd_);
}

int TcpListener::accept(int timeoutMs) const {
    if (!waitReadable(fd_, timeoutMs)) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

std::vector<uint8_t> readExactly(int fd, size_t n, int timeoutMs) {
    std::vector<uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < n) {
        // The deadline is fixed once and each wait gets only what is left of it, so data trickling
        // in cannot stretch the total time.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(fd, static_cast<int>(left.count()))) break;
        uint8_t chunk[4096];
        // Asks for no more than is still missing, so bytes after the first n stay in the socket
        // for the next call.
        ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, n - bytes.size()), MSG_DONTWAIT);
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a signal that would end the test process.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        ASSERT_GT(n, 0) << std::strerror(errno);
        done += static_cast<size_t>(n);
    }
}

void closeWithReset(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void NetFixture::SetUp() {
    ::setenv("NORVI_NET_LOCAL", loopback().localText.c_str(), 1);
    ::setenv("NORVI_NET_BROADCAST", loopback().bridgeText.c_str(), 1);
    platform::installEventLoop(&loop);
    // Without this pointer windowProc would offer nothing to the library and socket events would
    // never be handled.
    window.app = &app;
    def.NetTimerId = kNetTimerId;
    def.LinkTimerId = 11;
    def.UdpSocketMsg = kUdpMsg;
    def.CtrlSocketMsg = kCtrlMsg;
    def.DataSocketMsg = kDataMsgSock;
    def.DiscoveryMsg = kDiscoveryMsg;
    def.ControlReportMsg = kControlReportMsg;
    def.DataMsg = kDataMsg;
    def.InfoMsg = kInfoMsg;
    def.ConnectQueryMsg = 1132;
    std::strcpy(def.DeviceTag, "Zelk");
    restart();
}

void NetFixture::TearDown() {
    closeFd(controlConn);
    closeFd(dataConn);
    // The library's sockets go before the loop that watches them.
    lanvoy::resetNetState();
}

void NetFixture::restart() {
    // The window is cleared after the reset and before Init, so a test sees what Init sends but
    // nothing left from the previous run.
    lanvoy::resetNetState();
    lanvoy::reloadNetSettings();
    window.clear();
    app.Init(&windowHandle, &def);
}

bool NetFixture::pumpUntil(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        loop.advance(1);
        // The sleep gives the kernel real time to deliver. At 200 microseconds a round, 2 s allow
        // at most about 10,000 steps, or 10 s of virtual time.
        if (!pred()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

NET_DISCOVERY_RET_DATA_STRUCT NetFixture::bridgeRecord() const {
    NET_DISCOVERY_RET_DATA_STRUCT device{};
    // The address is copied as network-order bytes, while the ports are host-order numbers and 0
    // for a listener that has not been created.
    std::memcpy(device.Ip, &loopback().bridge, 4);
    device.ControlPort = controlServer ? controlServer->port() : 0;
    device.DataPort = dataServer ? dataServer->port() : 0;
    std::strcpy(device.ModelText, "Zelk-NB1");
    return device;
}

void NetFixture::connectBridge() {
    controlServer.emplace(loopback().bridge);
    dataServer.emplace(loopback().bridge);
    NET_DISCOVERY_RET_DATA_STRUCT device = bridgeRecord();
    ASSERT_EQ(app.ConnectDevice(&device), 1);
    // Bit 1 stands for the control channel and bit 2 for the data channel. Both can be set before
    // accept is called, because the kernel completes connections to a listening socket by itself.
    ASSERT_TRUE(pumpUntil([&] { return (app.GetConnectSt(nullptr) & 3) == 3; }));
    controlConn = controlServer->accept();
    dataConn = dataServer->accept();
    ASSERT_GE(controlConn, 0);
    ASSERT_GE(dataConn, 0);
}

}  // namespace nettest
