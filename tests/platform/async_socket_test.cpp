// Asynchronous socket notification on loopback (127.0.0.1 only).
#include "platform/async_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/poll_loop.h"
#include "platform/virtual_loop.h"
#include "recording_target.h"

namespace {

using platform::kFdClose;
using platform::kFdConnect;
using platform::kFdRead;
using platform::makeSelectReply;
using platform_test::MessageLog;
using platform_test::RecordingTarget;

constexpr uint32_t kSocketMsg = 1127;
// The three codes are separate bits, 1, 16 and 32, and the tests below also expect them as plain
// numbers.
constexpr long kAllEvents = kFdRead | kFdConnect | kFdClose;
constexpr int kLimitMs = 2000;

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Sockets here are bound to port 0, so this is how a test learns which port the kernel chose.
uint16_t localPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    return ntohs(address.sin_port);
}

// A socket bound to 127.0.0.1 on a free port.
int boundSocket(int type) {
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// With a backlog the kernel completes incoming connects on its own, so a client can be connected
// before the test calls accept4.
int listener() {
    int fd = boundSocket(SOCK_STREAM);
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
}

// The sender can close at once, because the datagram already waits in the receiver's queue.
void sendDatagram(uint16_t port, const std::string& text) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(port);
    EXPECT_EQ(::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
              static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// Starts a non-blocking connect to 127.0.0.1:port; the result is known only later.
void startConnect(int fd, uint16_t port) {
    sockaddr_in address = loopback(port);
    int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A local connect may finish, stay pending or be refused right away. All three are accepted,
    // since the tests judge the outcome by the events. The descriptor is non-blocking because
    // asyncSelect was called on it first.
    EXPECT_TRUE(result == 0 || errno == EINPROGRESS || errno == ECONNREFUSED) << errno;
}

// Waits (2 s at most) until the kernel has the descriptor ready, so that one virtual
// millisecond is enough for the loop to see it.
bool waitReady(int fd, short events) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, kLimitMs) == 1;
}

std::string receiveAll(int fd) {
    std::string text;
    char buffer[256];
    // Stops when nothing is left, on an error, or at end of stream. MSG_DONTWAIT keeps it from
    // hanging even on a blocking socket.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) text.append(buffer, n);
    return text;
}

// Reduces the log to its event codes in order of arrival, for tests in which the tick does not
// matter.
std::vector<platform::LParam> replies(const MessageLog& log) {
    std::vector<platform::LParam> codes;
    for (const auto& m : log) codes.push_back(m.lParam);
    return codes;
}

class AsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loop has to be installed before a test registers a socket, because asyncSelect fails
        // without one.
        platform::installEventLoop(&loop);
        // Like the network library: a read event is answered by receiving.
        target.handler = [this](uint32_t, platform::WParam socket, platform::LParam reply) {
            if (platform::selectEvent(reply) == kFdRead) received += receiveAll(static_cast<int>(socket));
        };
    }
    // Sockets are closed through the platform call while the loop is normally still installed, so
    // their registrations go with them before the loop is taken away.
    void TearDown() override {
        for (int fd : sockets) platform::closeSocket(fd);
        platform::installEventLoop(nullptr);
    }
    // Hands a socket to TearDown for closing. A test that closes a socket itself must not pass it
    // here, or the same number would be closed twice.
    int keep(int fd) {
        sockets.push_back(fd);
        return fd;
    }

    // Declared before the target and so destroyed after it.
    platform::VirtualLoop loop;
    RecordingTarget target;
    std::string received;
    std::vector<int> sockets;
};

TEST_F(AsyncSocketTest, DatagramGivesOneReadEventOnANonBlockingSocket) {
    int rx = keep(boundSocket(SOCK_DGRAM));
    ASSERT_EQ(platform::asyncSelect(rx, &target, kSocketMsg, kAllEvents), 0);
    // The socket was created blocking; registering it is what makes it non-blocking.
    EXPECT_TRUE(::fcntl(rx, F_GETFL) & O_NONBLOCK);
    loop.advance(5);
    EXPECT_TRUE(target.log().empty());

    sendDatagram(localPort(rx), "ping");
    ASSERT_TRUE(waitReady(rx, POLLIN));
    loop.advance(10);
    // The last field is the tick: five idle steps, then the event in step 6. The remaining steps
    // add nothing, because the handler emptied the socket.
    EXPECT_EQ(target.log(), (MessageLog{{0, kSocketMsg, static_cast<platform::WParam>(rx), 1, 6}}));
    EXPECT_EQ(received, "ping");
}

TEST_F(AsyncSocketTest, ReadIsReArmedOnlyAfterTheHandlerRan) {
    int rx = keep(boundSocket(SOCK_DGRAM));
    ASSERT_EQ(platform::asyncSelect(rx, &target, kSocketMsg, kFdRead), 0);
    int events = 0;
    target.handler = [&](uint32_t, platform::WParam, platform::LParam) {
        if (++events == 1) {
            // Steps the loop from inside the handler, which takes the clock from tick 1 to tick 4.
            // The outer advance goes on afterwards, so the repeated event falls on tick 5.
            loop.advance(3);  // the datagram is still unread, but no new event may come yet
            EXPECT_EQ(events, 1);
        } else {
            received += receiveAll(rx);
        }
    };
    sendDatagram(localPort(rx), "once");
    ASSERT_TRUE(waitReady(rx, POLLIN));
    loop.advance(10);
    ASSERT_EQ(target.log().size(), 2u);
    EXPECT_EQ(target.log()[0].tick, 1u);
    EXPECT_EQ(target.log()[1].tick, 5u);  // the first step after the handler returned
    EXPECT_EQ(received, "once");
}

TEST_F(AsyncSocketTest, TcpConnectReadAndCloseEachArriveOnce) {
    int server = keep(listener());
    int client = keep(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(platform::asyncSelect(client, &target, kSocketMsg, kAllEvents), 0);
    startConnect(client, localPort(server));
    // A connecting socket becomes writable when the connection is made, so POLLOUT marks the end
    // of the handshake.
    ASSERT_TRUE(waitReady(client, POLLOUT));
    loop.advance(3);
    EXPECT_EQ(replies(target.log()), (std::vector<platform::LParam>{16}));

    int peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    ASSERT_TRUE(waitReady(client, POLLIN));
    loop.advance(3);
    EXPECT_EQ(received, "abc");

    ::close(peer);
    // End of stream makes a socket readable. Even so the loop must report it as a close, with no
    // second read event, and only once in ten steps.
    ASSERT_TRUE(waitReady(client, POLLIN));
    loop.advance(10);
    EXPECT_EQ(replies(target.log()), (std::vector<platform::LParam>{16, 1, 32}));
    for (const auto& m : target.log()) EXPECT_EQ(m.wParam, static_cast<platform::WParam>(client));
}

TEST_F(AsyncSocketTest, DataBeforeThePeerClosesIsReadBeforeTheClose) {
    int server = keep(listener());
    int client = keep(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Connect events are not requested, so the log holds only the read and the close.
    ASSERT_EQ(platform::asyncSelect(client, &target, kSocketMsg, kFdRead | kFdClose), 0);
    startConnect(client, localPort(server));
    int peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::send(peer, "last words", 10, 0), 10);
    ::close(peer);
    ASSERT_TRUE(waitReady(client, POLLIN | POLLRDHUP));
    // This is the first step of the loop, taken when data and end of stream are both waiting. The
    // read has to come first, or the ten bytes would be lost to a handler that gives up the socket
    // on close.
    loop.advance(10);
    EXPECT_EQ(replies(target.log()), (std::vector<platform::LParam>{1, 32}));
    EXPECT_EQ(received, "last words");
}

TEST_F(AsyncSocketTest, PeerResetGivesCloseWithTheError) {
    int server = keep(listener());
    int client = keep(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(platform::asyncSelect(client, &target, kSocketMsg, kAllEvents), 0);
    startConnect(client, localPort(server));
    int peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(waitReady(client, POLLOUT));
    // Lets the connect event out before the reset, so that the error can only belong to the close.
    loop.advance(2);
    linger abort{1, 0};  // closing with a zero linger sends a reset
    ASSERT_EQ(::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    ::close(peer);
    ASSERT_TRUE(waitReady(client, POLLIN));
    loop.advance(10);
    // The close code carries the error in the same value, unlike the plain 32 of an orderly close.
    EXPECT_EQ(replies(target.log()), (std::vector<platform::LParam>{16, makeSelectReply(kFdClose, ECONNRESET)}));
}

TEST_F(AsyncSocketTest, CloseSocketDropsEventsAlreadyPosted) {
    // Neither socket is given to keep(), because the handler closes both.
    int first = boundSocket(SOCK_DGRAM);
    int second = boundSocket(SOCK_DGRAM);
    ASSERT_EQ(platform::asyncSelect(first, &target, kSocketMsg, kFdRead), 0);
    ASSERT_EQ(platform::asyncSelect(second, &target, kSocketMsg, kFdRead), 0);
    target.handler = [&](uint32_t, platform::WParam socket, platform::LParam) {
        // Both events were posted in the same step; whichever runs first closes the other.
        platform::closeSocket(static_cast<int>(socket) == first ? second : first);
        // The handler leaves its datagram unread, so closing its own socket also rules out a
        // repeated event.
        platform::closeSocket(static_cast<int>(socket));
    };
    sendDatagram(localPort(first), "a");
    sendDatagram(localPort(second), "b");
    ASSERT_TRUE(waitReady(first, POLLIN) && waitReady(second, POLLIN));
    loop.advance(10);
    // Without the dropping there would be two entries, the second naming a descriptor that is
    // already closed.
    EXPECT_EQ(target.log().size(), 1u);
}

TEST_F(AsyncSocketTest, ReRegistrationDropsEventsOfTheOldRegistration) {
    int first = keep(boundSocket(SOCK_DGRAM));
    int second = keep(boundSocket(SOCK_DGRAM));
    constexpr uint32_t kNewMsg = 2000;
    ASSERT_EQ(platform::asyncSelect(first, &target, kSocketMsg, kFdRead), 0);
    ASSERT_EQ(platform::asyncSelect(second, &target, kSocketMsg, kFdRead), 0);
    target.handler = [&](uint32_t message, platform::WParam socket, platform::LParam) {
        int self = static_cast<int>(socket);
        // Only the first event re-registers the other socket. The event that follows carries
        // kNewMsg, so it just reads and the exchange ends.
        if (message == kSocketMsg)
            platform::asyncSelect(self == first ? second : first, &target, kNewMsg, kFdRead);
        received += receiveAll(self);
    };
    sendDatagram(localPort(first), "a");
    sendDatagram(localPort(second), "b");
    ASSERT_TRUE(waitReady(first, POLLIN) && waitReady(second, POLLIN));
    loop.advance(10);
    ASSERT_EQ(target.log().size(), 2u);
    EXPECT_EQ(target.log()[0].message, kSocketMsg);
    EXPECT_EQ(target.log()[0].tick, 1u);
    // Not the old registration's event of the first step: the new one's, a step later.
    EXPECT_EQ(target.log()[1].message, kNewMsg);
    EXPECT_EQ(target.log()[1].tick, 2u);
    // The two events belong to different sockets, whichever came first, and each handler call read
    // its own one-byte datagram.
    EXPECT_NE(target.log()[0].wParam, target.log()[1].wParam);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(AsyncSocketTest, NoEventsAfterCancellingOrWithoutALoop) {
    int rx = keep(boundSocket(SOCK_DGRAM));
    ASSERT_EQ(platform::asyncSelect(rx, &target, kSocketMsg, kFdRead), 0);
    // An event mask of 0 cancels the registration, so the waiting datagram is not reported.
    ASSERT_EQ(platform::asyncSelect(rx, &target, kSocketMsg, 0), 0);
    sendDatagram(localPort(rx), "ignored");
    ASSERT_TRUE(waitReady(rx, POLLIN));
    loop.advance(10);
    EXPECT_TRUE(target.log().empty());

    platform::installEventLoop(nullptr);
    // With no loop installed there is nothing to watch the socket, and the call reports failure
    // instead of registering it.
    EXPECT_EQ(platform::asyncSelect(rx, &target, kSocketMsg, kFdRead), -1);
}

TEST_F(AsyncSocketTest, DestroyedTargetLosesItsRegistrations) {
    int rx = keep(boundSocket(SOCK_DGRAM));
    auto doomed = std::make_unique<RecordingTarget>();
    ASSERT_EQ(platform::asyncSelect(rx, doomed.get(), kSocketMsg, kFdRead), 0);
    doomed.reset();
    sendDatagram(localPort(rx), "x");
    ASSERT_TRUE(waitReady(rx, POLLIN));
    loop.advance(10);  // would reach the dead target without the cancellation
    // The datagram is still unread, so a new registration on the same socket reports it at once.
    // This shows that only the old target's registration ended, not the socket's use.
    ASSERT_EQ(platform::asyncSelect(rx, &target, kSocketMsg, kFdRead), 0);
    loop.advance(10);
    EXPECT_EQ(replies(target.log()), (std::vector<platform::LParam>{1}));
}

TEST_F(AsyncSocketTest, DatagramSocketReportsNoConnectOrCloseOrErrors) {
    int gone = boundSocket(SOCK_DGRAM);
    // The port is noted before the socket is closed, which leaves a number on which nobody
    // receives.
    uint16_t closedPort = localPort(gone);
    ::close(gone);
    int udp = keep(boundSocket(SOCK_DGRAM));
    ASSERT_EQ(platform::asyncSelect(udp, &target, kSocketMsg, kAllEvents), 0);
    // Connecting a datagram socket exchanges nothing with the peer; it only fixes the address. It
    // is needed so that the later port-unreachable answer is reported on this socket.
    startConnect(udp, closedPort);
    ASSERT_EQ(::send(udp, "?", 1, 0), 1);  // answered by a port-unreachable error
    ASSERT_TRUE(waitReady(udp, POLLERR));
    loop.advance(10);
    // All events were requested and an error was pending, yet a datagram socket must stay silent
    // about both.
    EXPECT_TRUE(target.log().empty());
}

// The same exchanges in real time, on the poll loop.
class AsyncSocketPollTest : public ::testing::Test {
protected:
    void SetUp() override { platform::installEventLoop(&loop); }
    // Sockets are not collected here, so each test closes its own while the loop is still
    // installed.
    void TearDown() override { platform::installEventLoop(nullptr); }
    platform::PollLoop loop;
    RecordingTarget target;
};

TEST_F(AsyncSocketPollTest, RefusedConnectGivesOnlyAConnectEventWithTheError) {
    int closed = boundSocket(SOCK_STREAM);  // bound, never listening: connects are refused
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(platform::asyncSelect(client, &target, kSocketMsg, kAllEvents), 0);
    startConnect(client, localPort(closed));
    ASSERT_TRUE(loop.runUntil([&] { return !target.log().empty(); }, kLimitMs));
    // Runs on for a moment to catch an unwanted extra event, such as a close after the refused
    // connect.
    loop.runFor(20);
    EXPECT_EQ(replies(target.log()), (std::vector<platform::LParam>{makeSelectReply(kFdConnect, ECONNREFUSED)}));
    // selectEvent and selectError take apart what makeSelectReply put together.
    EXPECT_EQ(platform::selectEvent(target.log()[0].lParam), kFdConnect);
    EXPECT_EQ(platform::selectError(target.log()[0].lParam), ECONNREFUSED);
    platform::closeSocket(client);
    ::close(closed);
}

TEST_F(AsyncSocketPollTest, ConnectReadAndPeerClose) {
    int server = listener();
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string received;
    int peer = -1;
    target.handler = [&](uint32_t, platform::WParam, platform::LParam reply) {
        // The whole reply is compared, so a connect that carries an error does not get in here. On
        // success the connection is already queued at the listener and accept4 returns without
        // waiting.
        if (reply == kFdConnect) {
            peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
            ASSERT_EQ(::send(peer, "hello", 5, 0), 5);
            ::shutdown(peer, SHUT_WR);
        }
        // Reading here empties the socket, so the five bytes give one read event and the end of
        // stream then arrives as the close.
        if (reply == kFdRead) received += receiveAll(client);
    };
    ASSERT_EQ(platform::asyncSelect(client, &target, kSocketMsg, kAllEvents), 0);
    startConnect(client, localPort(server));
    // Three events are expected: connect, read and close. The extra 20 ms after them would reveal
    // a fourth.
    ASSERT_TRUE(loop.runUntil([&] { return target.log().size() >= 3; }, kLimitMs));
    loop.runFor(20);
    EXPECT_EQ(replies(target.log()), (std::vector<platform::LParam>{16, 1, 32}));
    EXPECT_EQ(received, "hello");
    platform::closeSocket(client);
    ::close(peer);
    ::close(server);
}

}  // namespace
