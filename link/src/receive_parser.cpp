// What the parsers share around the port: reading it and ageing the serial parsers. The
// families themselves live in stream_parser.cpp, block_parser.cpp and packet_parser.cpp.

#include "receive_parser.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "link_state.h"
#include "sample_store.h"
#include "serial_handle.h"

namespace zelk {

namespace {

// What the last tick read from the port; only the GUI thread reads the port in a tick.
struct SerialInput {
    std::array<uint8_t, kSerialReadMax> bytes;
};

SerialInput g_input;

// Adds what the port's driver counted as lost or damaged input since the last tick.
void countLineErrors(platform::SerialPort& port) {
    const auto errors = port.takeLineErrors();
    if (!errors || g_link.record == nullptr) return;
    LinkInfoBlock& info = g_link.record->LinkInfo;
    info.InputOverruns += errors->overruns;
    info.InputFramingErrors += errors->framing;
}

}  // namespace

std::span<const uint8_t> readSerialInput(platform::SerialPort* port) {
    if (port == nullptr) return {};
    countLineErrors(*port);
    size_t n = 0;
    // A tty hands over what its line discipline holds (4,095 bytes on Linux) while more
    // waits in the driver: read until the port reports nothing queued.
    while (n < kSerialReadMax) {
        const auto status = port->status();
        if (!status || status->inQueue == 0) break;
        // Only what the driver reports queued, so that the read completes at once.
        const long got = port->read(g_input.bytes.data() + n, std::min<size_t>(status->inQueue, kSerialReadMax - n));
        if (got <= 0) break;
        n += size_t(got);
    }
    return {g_input.bytes.data(), n};
}

void readAndParsePacketPort() {
    std::span<const uint8_t> input;
    {
        std::lock_guard lock(g_serial.mutex);
        input = readSerialInput(g_serial.port.get());
    }
    if (!input.empty()) parsePacketStream(input.data(), input.size());
}

void ageSerialParsers() {
    const T_ssDrives_* r = g_link.record;
    if (r == nullptr) return;
    ageStreamParser(*r);
    ageBlockParser(*r);
}

void resetReceiveParser() {
    resetStreamParser();
    resetBlockParser();
    resetPacketParser();
    resetSampleStore();
}

}  // namespace zelk
