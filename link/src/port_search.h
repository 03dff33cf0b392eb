#pragma once
// Finding a device on the serial ports: opening and configuring a port, the
// identification probe, the search over ports and rates, the start-up worker thread and
// the reopen of a silent port.

#include <cstdint>

#include "platform/serial_port.h"

namespace zelk {

/// The bit rates a search tries on every port, fastest first.
inline constexpr uint32_t kSearchRates[] = {2000000, 1000000, 115200};

/// Opens COM port `port` (0 stands for 256) at `rate` as the process's serial port,
/// closing any port open before; unless skipProbe, the device must pass the probe.
bool openPort(int port, uint32_t rate, bool skipProbe);
/// The identification exchange on an open port, at most 1,000 ms.
bool probe(platform::SerialPort& port);
/// Remembered ports first, then every port from 256 down to 1, at each of the rates.
/// The port found stays open; true when a device was found.
bool searchPorts();

/// Starts the start-up search thread.
void startPortSearchThread();
/// Asks a still-running start-up search to stop and waits for its thread.
void stopPortSearchThread();
/// Waits for the start-up search to end by itself.
void waitForPortSearchThread();
/// One search on the caller's thread, never while the start-up search runs; the port
/// found stays open. 1 when a device was found.
int32_t searchOnCallerThread();
/// Reopens a silent port without probing; true when it fired (the caller restarts its
/// settings). lastReopen is the caller's own last-reopen time.
bool reopenCheck(uint32_t& lastReopen);

void resetPortSearch();

}  // namespace zelk
