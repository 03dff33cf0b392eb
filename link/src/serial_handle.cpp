/*
 * Closes the shared port under its mutex, which the caller must not already hold.
 */
#include "serial_handle.h"

namespace zelk {

SerialHandle g_serial;

void closeSerialPort() {
    std::lock_guard lock(g_serial.mutex);
    g_serial.port.reset();
}

}  // namespace zelk
