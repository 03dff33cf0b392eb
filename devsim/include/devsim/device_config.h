#pragma once
// How a simulated device is set up: family, model, signals, link rate and the fault
// switches that make it misbehave on purpose, so that the host's error paths are tested
// through the same doors as the good ones.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "devsim/models.h"
#include "devsim/signals.h"

namespace devsim {

enum class Family { Stream, Block, Packet };

/// Name of a family as the command line spells it: stream, block, packet.
std::string_view familyName(Family family);
/// The family spelled name; nothing for an unknown name.
std::optional<Family> familyFromName(std::string_view name);

struct FaultSwitches {
    uint32_t corruptEvery = 0;     // every Nth checked frame (status, block, header) fails its check; 0 never
    uint32_t dropEvery = 0;        // every Nth byte the device sends is lost; 0 never
    uint32_t stallAfterMs = 0;     // the device falls silent this long after it began streaming; 0 never
    uint32_t stallForMs = 0;       // ... for this long; 0 for good
    bool wrongAnswer = false;      // identification replies carry a wrong answer
    uint32_t junkBeforeReply = 0;  // bytes sent before every identification reply
    bool chatter = false;          // sends bytes unasked until a host frame arrives
};

struct DeviceConfig {
    Family family = Family::Stream;
    const ModelInfo* model = &defaultModel();
    uint16_t samplesPerScreen = 1600;  // D, 1 to 2047
    uint32_t bitRate = 2000000;        // of the link, 10 bits per byte; 0 takes any amount at once
    uint32_t lineRate = 0;             // the device only understands a link at this rate; 0 any rate
    uint8_t levelScaleMask = 0;        // channels reported in the alternate level scale
    uint64_t seed = 0;                 // of the noise signal
    uint32_t statusPeriodMs = 60;      // status replies (and, in the packet family, headers) at least this often
    uint32_t idleTimeoutMs = 5000;     // streaming stops after this long without a host frame
    std::array<std::optional<SignalSpec>, kMaxDeviceChannels> signals{};  // nullopt: the default signal
    uint8_t extraIdent[4] = {0x10, 0x02, 0x00, 0x00};  // bytes 12-15 of the extended reply
    FaultSwitches faults;
};

}  // namespace devsim
