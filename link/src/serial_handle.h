#pragma once
// The one serial port of the process. The port-search thread and the GUI thread share it,
// so every search, open, close and use holds the mutex.

#include <memory>
#include <mutex>

#include "platform/serial_port.h"

namespace zelk {

struct SerialHandle {
    std::mutex mutex;
    std::unique_ptr<platform::SerialPort> port;  // none when no port is open
};

extern SerialHandle g_serial;

/// Closes and forgets the port, if one is open.
void closeSerialPort();

}  // namespace zelk
