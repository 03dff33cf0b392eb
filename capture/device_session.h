#pragma once
// The link library started and the device found the way the program's view does it: the
// program's message definition, its settings files, the start-up search (serial ports,
// then bridges), the first-connection identification and the model set-up. The tool's
// window stands in for the program's main frame. With --port the search is kept to that
// one COM port and discovered bridges are refused.

#include <memory>
#include <string>

#include "capture_options.h"
#include "platform/poll_loop.h"
#include "platform/serial_port.h"

namespace capture {

class DeviceSession {
public:
    explicit DeviceSession(const CaptureOptions& options);
    /// Ends the link if find() started it.
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    /// Starts the link and runs the loop until the first connection attempt has ended (a
    /// link came up, or the search window passed, or --search-seconds); then identifies the
    /// device and applies its model, as the program's first tick does. True when a device
    /// is ready.
    bool find(platform::PollLoop& loop);
    /// The device and how it is reached, e.g. "Zelk-52A on COM1 at 2000000 bit/s".
    std::string where() const;
    /// Shuts the link down (timer, network channels, port), as the program does at its end.
    void end();

private:
    class Window;
    class OnePort;

    CaptureOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<platform::SerialPortProvider> port_;
    bool started_ = false;
};

}  // namespace capture
