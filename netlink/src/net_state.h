#pragma once
// The library's process-global state: one bridge link per process. CLanvoyApp carries
// no data; every method works on this one instance.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/data_connect_msg_def.h"
#include "common/net_discovery_ret_data.h"
#include "platform/message_target.h"

// The shared records are wire layouts read and written in place.
static_assert(std::endian::native == std::endian::little, "the bridge records are little-endian");

namespace lanvoy {

/// Local port counter at load; each discovery socket takes the next value.
inline constexpr uint16_t kPortCounterStart = 8990;
/// Channel numbers of the channel table.
inline constexpr int kControlChannel = 1;
inline constexpr int kDataChannel = 2;
inline constexpr int kChannelCount = 4;

/// Status bits.
inline constexpr int32_t kControlUp = 1;
inline constexpr int32_t kDataUp = 2;
inline constexpr int32_t kBothConnected = 8;

struct NetState {
    platform::MessageTarget** mainWindow = nullptr;  // read through at each use
    DATA_CONNECT_MSG_DEF_STRUCT msgDef{};             // the library's copy
    int32_t connectStatus = 0;
    uint32_t localAddress = 0;  // network order, taken by each discovery start
    uint32_t byteTotal = 0;
    uint32_t rateStart = 0;     // tick count at which byteTotal was last cleared
    int udpSocket = -1;
    uint16_t udpPort = 0;       // the port udpSocket is bound to
    uint16_t portCounter = kPortCounterStart;
    int ctrlSocket = -1;
    int dataSocket = -1;
    // Entries point at the socket variables, so a reconnected socket is found at once;
    // entries 0 and 3 stay empty.
    std::array<int*, kChannelCount> channels{};
    NET_DISCOVERY_RET_DATA_STRUCT device{};  // the bridge connected to
    uint8_t heartbeatHoldOff = 0;
    int32_t discoveryRepeats = 0;
    char lastInfo[128] = {};     // fixed storage: a nested notification never moves it
    uint32_t discoveryDropped = 0;  // replies dropped for size, checksum or tag
    uint32_t controlDropped = 0;    // control packets dropped for size or checksum
};

extern NetState netState;

/// Closes every socket of the library and puts the state back to its values at load
/// (test seam).
void resetNetState();

/// The main window, read through its address; null before Init.
platform::MessageTarget* mainWindow();

}  // namespace lanvoy
