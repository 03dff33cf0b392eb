#pragma once
// Finding a device on the serial ports: opening and configuring a port, the
// identification probe, the search over ports and rates, the start-up worker thread and
// the reopen of a silent port.

#include <cstdint>

namespace zelk {

/// Starts the start-up search thread.
void startPortSearchThread();
/// Asks a still-running start-up search to stop and waits for its thread.
void stopPortSearchThread();
/// One search on the caller's thread; the port found stays open. 1 when a device was found.
int32_t searchOnCallerThread();
/// Reopens a silent port without probing; true when it fired (the caller restarts its
/// settings). lastReopen is the caller's own last-reopen time.
bool reopenCheck(uint32_t& lastReopen);

void resetPortSearch();

}  // namespace zelk
