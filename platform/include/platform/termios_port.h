#pragma once
// The termios serial port: raw 8N1 at any standard rate up to 4,000,000 bit/s, DTR
// through TIOCMBIS/TIOCMBIC, purge through tcflush, queue counts through
// FIONREAD/TIOCOUTQ, non-blocking reads and writes. A pseudo-terminal cannot carry DTR;
// setDtr then reports false and callers carry on. A hang-up (an unplugged adapter, or a
// pseudo-terminal hung up with TIOCVHANGUP or closed by its master) makes status()
// return nullopt from then on, so nobody spins on zero-byte reads.

#include <memory>
#include <string>

#include "platform/serial_port.h"

namespace platform {

/// Opens path exclusively and non-blocking; nullptr when it cannot be opened or is not a
/// tty. A failed open(2) leaves its errno in *error (EACCES: no permission), else 0.
std::unique_ptr<SerialPort> openTermiosPort(const std::string& path, int* error = nullptr);

}  // namespace platform
