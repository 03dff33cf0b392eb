/*
 * Holds the one shared state instance and resets it.
 */
#include "net_state.h"

#include "platform/async_socket.h"

namespace lanvoy {

NetState netState;

void resetNetState() {
    // Close first: the assignment below overwrites the descriptors with -1.
    for (int socket : {netState.udpSocket, netState.ctrlSocket, netState.dataSocket})
        if (socket >= 0) platform::closeSocket(socket);
    netState = NetState{};
}

platform::MessageTarget* mainWindow() { return netState.mainWindow ? *netState.mainWindow : nullptr; }

}  // namespace lanvoy
