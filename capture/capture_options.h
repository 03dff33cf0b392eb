#pragma once
// The command line of norvi-capture, read without I/O: what to find, how to set the
// device up, how long to record and where to write; or a capture file to convert.
// Values that need the device (its channel count, its volts steps) are checked once it is
// identified (device_settings.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace capture {

inline constexpr char kVersion[] = "1.0";
/// The program's own link-search window: a link, or 18 s.
inline constexpr double kProgramSearchSeconds = 18;

struct VoltsOption {
    int channel = -1;     // 0..7; -1: every recorded channel
    int64_t millivolts = 0;  // per division, as the program's panel shows it
};

struct ProbeOption {
    int channel = 0;
    int32_t factor = 1;
};

struct CaptureOptions {
    // Finding the device, as the program does.
    std::string portMap;        // --port-map: NORVI_PORT_MAP
    std::string netBroadcast;   // --net-broadcast: NORVI_NET_BROADCAST
    std::string netLocal;       // --net-local: NORVI_NET_LOCAL
    std::string programDir;     // --program-dir: the program's settings (custom channels, ports)
    int port = 0;               // --port: this COM port only, no bridge; 0: search
    double searchSeconds = kProgramSearchSeconds;  // --search-seconds

    // Setting the device up.
    std::optional<int> timebase;      // --timebase: a time base index 0..52
    std::vector<int> channels;        // --channels: 0-based, ascending; empty: 1 and 2
    std::vector<VoltsOption> volts;   // --volts
    std::vector<ProbeOption> probes;  // --probe
    std::optional<int> trigger;       // --trigger: the channel, 0-based
    std::optional<int> triggerLevel;  // --trigger-level: a sample code 1..251; none: automatic
    bool risingEdge = true;           // --trigger-edge

    // Recording.
    double seconds = 0;  // --seconds; 0: no time limit
    uint64_t frames = 0; // --frames; 0: no frame limit
    std::string out;     // --out: capture file
    std::string csv;     // --csv

    std::string convert;  // --convert: capture file to turn into --csv

    bool help = false;
    bool version = false;
    std::string error;  // not empty: the command line is wrong
};

/// Reads the arguments (without the program name).
CaptureOptions parseCaptureOptions(const std::vector<std::string>& arguments);
/// The --help text: every option.
std::string captureHelp();

/// Time base index of a time per division such as "10ms", "500us", "2 s", "1 mS"; none
/// when it is not one of the program's steps.
std::optional<int> parseTimebase(const std::string& text);
/// Millivolts of a voltage such as "500mV", "2V", "0.5 v"; none unless a whole millivolt above 0.
std::optional<int64_t> parseMillivolts(const std::string& text);

}  // namespace capture
