#include "platform/async_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "platform/event_loop.h"
#include "socket_registry.h"

namespace platform {
namespace {

struct Registration {
    EventLoop* loop;
    MessageTarget* target;
    uint32_t message;
    long events;
    uint64_t generation;   // a posted event is delivered only to the registration that posted it
    bool stream;
    bool connecting;       // kFdConnect requested and not reported yet
    bool readPosted;       // a read event waits to be handled: read is not watched meanwhile
};

struct SocketRegistry {
    std::mutex mutex;
    std::map<int, Registration> sockets;
    uint64_t nextGeneration = 1;
};

// Made at first use and never destroyed: message targets that are statics of their own
// drop their registrations here when they are destroyed at exit.
SocketRegistry& registry() {
    static SocketRegistry* const instance = new SocketRegistry;
    return *instance;
}

void onReady(int socket, uint64_t generation, unsigned ready);

// The socket's registration if it is still the one of that generation. Called locked.
Registration* liveRegistration(int socket, uint64_t generation) {
    auto it = registry().sockets.find(socket);
    if (it == registry().sockets.end() || it->second.generation != generation) return nullptr;
    return &it->second;
}

int socketError(int socket) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return errno;
    return error;
}

bool isConnected(int socket) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

// What the socket must be watched for now; nullopt: not at all. Called locked.
std::optional<unsigned> wantedInterest(const Registration& r) {
    if (r.connecting) return kWantWrite;
    if (r.readPosted) return std::nullopt;
    if (r.events & kFdRead) return kWantRead;
    // Close alone: a stream is watched for the error and hang-up that poll always reports.
    if (r.stream && (r.events & kFdClose)) return 0u;
    return std::nullopt;
}

// Brings the loop's watch in line with the registration. Called locked.
void rewatch(int socket, const Registration& r) {
    if (auto interest = wantedInterest(r)) {
        uint64_t generation = r.generation;
        r.loop->watchFd(socket, *interest, [socket, generation](unsigned ready) { onReady(socket, generation, ready); });
    } else {
        r.loop->unwatchFd(socket);
    }
}

// Posts an event as a call that delivers it only if the registration is still the same
// one; a delivered read event re-arms the read watch. Called locked.
void postEvent(int socket, const Registration& r, long event, int error) {
    uint64_t generation = r.generation;
    r.loop->postCall(r.target, [socket, generation, event, error] {
        MessageTarget* target;
        uint32_t message;
        {
            std::lock_guard lock(registry().mutex);
            Registration* live = liveRegistration(socket, generation);
            if (!live) return;
            target = live->target;
            message = live->message;
        }
        send(target, message, static_cast<WParam>(socket), makeSelectReply(event, error));
        if (event != kFdRead) return;
        std::lock_guard lock(registry().mutex);
        if (Registration* live = liveRegistration(socket, generation)) {
            live->readPosted = false;
            rewatch(socket, *live);
        }
    });
}

void onConnectReady(int socket, Registration& r, unsigned ready) {
    if (!(ready & (kWritable | kFdError | kFdHangUp))) return;
    int error = socketError(socket);
    // Writable without an error yet unconnected: the connect failed earlier (its error went
    // to connect()'s caller) or never started. Either way it will not complete.
    if (error == 0 && !isConnected(socket)) error = ENOTCONN;
    postEvent(socket, r, kFdConnect, error);
    r.connecting = false;
    if (error != 0) r.events = 0;  // a failed connect gives only the connect event
    rewatch(socket, r);
}

void onStreamReady(int socket, Registration& r, unsigned ready) {
    char byte;
    ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    int error = n < 0 ? errno : 0;
    if (n > 0 && (r.events & kFdRead)) {
        postEvent(socket, r, kFdRead, 0);
        r.readPosted = true;
        rewatch(socket, r);
        return;
    }
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)) {
        if (!(ready & (kFdError | kFdHangUp))) return;  // a spurious wake-up
        error = socketError(socket);
    }
    // End of stream, a reset, or a hang-up: the connection is over.
    if (r.events & kFdClose) postEvent(socket, r, kFdClose, error);
    r.events = 0;
    rewatch(socket, r);
}

void onDatagramReady(int socket, Registration& r, unsigned ready) {
    if (ready & kFdError) socketError(socket);  // reading SO_ERROR clears it (an ICMP error): no event
    if ((ready & kReadable) && (r.events & kFdRead)) {
        postEvent(socket, r, kFdRead, 0);
        r.readPosted = true;
        rewatch(socket, r);
    } else if (ready & kFdHangUp) {
        r.events = 0;  // shut down: nothing more will arrive
        rewatch(socket, r);
    }
}

void onReady(int socket, uint64_t generation, unsigned ready) {
    std::lock_guard lock(registry().mutex);
    Registration* r = liveRegistration(socket, generation);
    if (!r) return;
    if (r->connecting)
        onConnectReady(socket, *r, ready);
    else if (r->stream)
        onStreamReady(socket, *r, ready);
    else
        onDatagramReady(socket, *r, ready);
}

// Removes the socket's registration, if any. Called locked.
void cancel(int socket) {
    auto& sockets = registry().sockets;
    auto it = sockets.find(socket);
    if (it == sockets.end()) return;
    it->second.loop->unwatchFd(socket);
    sockets.erase(it);
}

}  // namespace

int asyncSelect(int socket, MessageTarget* target, uint32_t message, long events) {
    EventLoop* loop = eventLoop();
    std::lock_guard lock(registry().mutex);
    cancel(socket);
    if (!loop) return -1;
    if (events == 0) return 0;

    int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) < 0) return -1;

    bool stream = type == SOCK_STREAM;
    Registration r{loop, target, message, events, registry().nextGeneration++, stream,
                   stream && (events & kFdConnect) != 0, false};
    if (!stream) r.events &= kFdRead;  // datagram sockets only ever report read
    rewatch(socket, registry().sockets[socket] = r);
    return 0;
}

void closeSocket(int socket) {
    {
        std::lock_guard lock(registry().mutex);
        cancel(socket);
    }
    ::close(socket);
}

void dropSocketRegistrations(MessageTarget* target) {
    std::lock_guard lock(registry().mutex);
    auto& sockets = registry().sockets;
    for (auto it = sockets.begin(); it != sockets.end();) {
        auto next = std::next(it);
        if (it->second.target == target) cancel(it->first);
        it = next;
    }
}

}  // namespace platform
