#pragma once
// The bridge part of zelk-devsim's command line (--bridge mode). Parsing only, no I/O.
// The device options of the program (model, signals, faults) describe the device on the
// bridge's serial side, which is of the packet family unless --family says otherwise.

#include <cstdint>
#include <string>
#include <vector>

#include "devsim/bridge.h"

namespace devsim {

struct BridgeProgramOptions {
    bool given = false;            // some bridge option appeared
    std::string bindText;          // --bind, checked by finishBridgeOptions
    bool allowAny = false;         // --allow-any: a --bind address off loopback is taken
    uint32_t dropDataAfterMs = 0;  // drop the data connection once, this long after start
    BridgeConfig config;
};

enum class BridgeOptionResult { NotMine, Taken, Error };

/// Takes args[*i] (and its value, moving *i on) when it is a bridge option.
BridgeOptionResult parseBridgeOption(const std::vector<std::string>& args, size_t* i, BridgeProgramOptions* options,
                                     std::string* error);
/// Checks the bridge options once every argument was read and puts the device in:
/// --bind is required and must be a loopback address unless --allow-any.
bool finishBridgeOptions(BridgeProgramOptions* options, const DeviceConfig& device, bool familyGiven,
                         std::string* error);
/// The bridge section of --help.
std::string bridgeUsageText();

}  // namespace devsim
