#pragma once
// The command line of zelk-devsim, parsed into a device configuration and the program's
// own settings. Parsing only: no I/O, so that every option and every error is testable.

#include <cstdint>
#include <string>
#include <vector>

#include "devsim/bridge_options.h"
#include "devsim/device_config.h"

namespace devsim {

struct ProgramOptions {
    enum class Endpoint { None, Pty, Port, Bridge } endpoint = Endpoint::None;
    std::string portPath;
    std::string linkPath;         // --pty: a symbolic link to the terminal, made here, shown as the path
    uint32_t baud = 2000000;      // --port: the tty's bit rate; --pty: the slave's until the host sets one
    uint32_t hangupAfterMs = 0;   // hang the pseudo-terminal up once, this long after start; 0 never
    uint32_t closeAfterMs = 0;    // close the port and end, this long after start; 0 never
    uint32_t reportEveryMs = 0;   // print the device's counters on stderr this often; 0 never
    bool help = false;
    bool listModels = false;
    bool version = false;
    bool familyGiven = false;  // --family appeared (a bridge's device is of the packet family otherwise)
    DeviceConfig device;
    BridgeProgramOptions bridge;  // --bridge
};

struct ParseResult {
    bool ok = false;
    std::string error;  // when not ok: what was wrong, naming the option
    ProgramOptions options;
};

/// Parses the arguments after the program name.
ParseResult parseOptions(const std::vector<std::string>& args);
/// The --help text.
std::string usageText();
/// One line per model: name, channels, identification bytes.
std::string modelListText();

}  // namespace devsim
