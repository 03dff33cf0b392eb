// What the parsers share around the port: reading it and ageing the serial parsers. The
// families themselves live in stream_parser.cpp, block_parser.cpp and packet_parser.cpp.

#include "receive_parser.h"

#include <algorithm>
#include <mutex>

#include "link_state.h"
#include "sample_store.h"
#include "serial_handle.h"

namespace zelk {

size_t readSerialInput(platform::SerialPort* port, uint8_t* buffer) {
    if (port == nullptr) return 0;
    const auto status = port->status();
    if (!status || status->inQueue == 0) return 0;
    // Only what the driver reports queued, so that the read completes at once.
    const long got = port->read(buffer, std::min<size_t>(status->inQueue, kSerialReadMax));
    return got > 0 ? size_t(got) : 0;
}

void readAndParsePacketPort() {
    uint8_t buffer[kSerialReadMax];
    size_t n = 0;
    {
        std::lock_guard lock(g_serial.mutex);
        n = readSerialInput(g_serial.port.get(), buffer);
    }
    if (n != 0) parsePacketStream(buffer, n);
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
