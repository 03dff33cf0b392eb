#pragma once
// Serial ports, addressed by COM number 1 to 256. A provider opens a number: by default
// the termios implementation on the path the port map gives; tests install a provider of
// in-memory ports. Every call returns at once: reads and writes never block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct SerialStatus {
    uint32_t inQueue;   // bytes received and not yet read
    uint32_t outQueue;  // bytes written and not yet sent
};

/// Input the port could not keep, as its driver counts it.
struct LineErrors {
    uint32_t overruns;  // bytes lost: the receiver overran, or the driver's buffer was full
    uint32_t framing;   // bytes received with a framing or parity error
};

enum PurgeFlags : unsigned {
    kPurgeTxAbort = 1,
    kPurgeRxAbort = 2,
    kPurgeTxClear = 4,
    kPurgeRxClear = 8,
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    /// Raw 8 data bits, no parity, one stop bit, no flow control, DTR low, at bitRate.
    virtual bool configure(uint32_t bitRate) = 0;
    /// Raises (true) or lowers the DTR line; false when the line cannot be driven.
    virtual bool setDtr(bool high) = 0;
    virtual bool purge(unsigned flags) = 0;
    /// Queue counts; nullopt when the port's state cannot be read (a hung-up port).
    virtual std::optional<SerialStatus> status() = 0;
    /// Reads up to max bytes without waiting: the count read, 0 when none, -1 on error.
    virtual long read(uint8_t* buffer, size_t max) = 0;
    /// Writes without waiting: the count accepted, -1 on error.
    virtual long write(const uint8_t* bytes, size_t count) = 0;
    /// Input errors the driver counted since the last call (since the open, the first
    /// time); nothing where the driver does not count them (a pseudo-terminal).
    virtual std::optional<LineErrors> takeLineErrors() { return std::nullopt; }
};

/// An open of a COM port with the reason it failed, for a device this user may not open.
struct PortOpenResult {
    std::unique_ptr<SerialPort> port;  // nullptr when the open failed
    int error = 0;                     // errno of the device's open(2) that failed; 0 when none
    std::string device;                // the device path tried; empty when the number names none
};

class SerialPortProvider {
public:
    virtual ~SerialPortProvider() = default;
    /// Opens COM port `number` exclusively; nullptr when it does not exist or is busy.
    virtual std::unique_ptr<SerialPort> open(int number) = 0;
    /// open() with the reason of a failure; a provider without device paths gives none.
    virtual PortOpenResult openWithReason(int number) { return {open(number), 0, {}}; }
};

/// Installs the provider used by openComPort; nullptr restores the default provider
/// (termios ports through PortMap::fromEnvironment()).
void installSerialPortProvider(SerialPortProvider* provider);

/// Opens COM port `number` (1 to 256) through the installed provider.
std::unique_ptr<SerialPort> openComPort(int number);
/// openComPort with the device path and the errno of a failed open.
PortOpenResult openComPortWithReason(int number);

}  // namespace platform
