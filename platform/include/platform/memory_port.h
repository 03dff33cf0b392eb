#pragma once
// In-memory serial ports for tests: a MemorySerialLine joins the host's SerialPort to a
// test playing the device. The line records DTR changes with their tick counts, counts
// purges and configurations, and can pretend that output is still queued or that the
// port's state cannot be read.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/serial_port.h"

namespace platform {

struct DtrChange {
    uint32_t tick;
    bool high;

    bool operator==(const DtrChange&) const = default;
};

class MemorySerialLine {
public:
    // --- the device's side ---
    /// Queues bytes for the host to read.
    void deviceWrite(const uint8_t* bytes, size_t count);
    void deviceWrite(const std::vector<uint8_t>& bytes) { deviceWrite(bytes.data(), bytes.size()); }
    /// Takes every byte the host has written so far.
    std::vector<uint8_t> takeHostBytes();
    /// Called (on the host's thread, line unlocked) with each chunk the host writes.
    void setOnHostWrite(std::function<void(const uint8_t*, size_t)> callback);

    // --- what the host did ---
    /// Every change of the DTR level, with the tick count it happened at (configure()
    /// lowers DTR, so it records a fall when the line was high).
    std::vector<DtrChange> dtrChanges() const;
    /// The DTR level now.
    bool dtr() const;
    /// The bit rate of the last configure(), 0 before any.
    uint32_t bitRate() const;
    /// How many purge() calls the host made.
    int purges() const;
    /// How many times the line was opened.
    int opens() const;
    /// True while a port of the line is open.
    bool isOpen() const;

    // --- fault switches ---
    /// Output bytes the port claims are still queued (the host then must not write).
    void setOutputQueued(uint32_t count);
    /// false: status() fails, as on a hung-up port.
    void setStatusReadable(bool readable);
    /// false: the port cannot be opened.
    void setAvailable(bool available);
    /// Input errors for the port to report, as a driver counts them.
    void addLineErrors(uint32_t overruns, uint32_t framing);
    /// At most this many bytes are reported queued and returned by one read, as a tty's
    /// line discipline holds only so much while the rest waits in the driver; 0: no limit.
    void setReadLimit(size_t bytes);

private:
    friend class MemorySerialPort;
    friend class MemoryPortProvider;
    mutable std::mutex mutex_;
    std::vector<uint8_t> toHost_;
    std::vector<uint8_t> fromHost_;
    std::function<void(const uint8_t*, size_t)> onHostWrite_;
    std::vector<DtrChange> dtrChanges_;
    bool dtr_ = false;
    uint32_t bitRate_ = 0;
    int purges_ = 0;
    int opens_ = 0;
    bool open_ = false;
    uint32_t outputQueued_ = 0;
    bool statusReadable_ = true;
    bool available_ = true;
    size_t readLimit_ = 0;
    LineErrors lineErrors_{};  // not yet taken by the host
};

/// Opens the lines attached to COM numbers; one open port per line at a time.
class MemoryPortProvider final : public SerialPortProvider {
public:
    /// Attaches a new line to COM number `number` and returns it.
    std::shared_ptr<MemorySerialLine> attach(int number);
    std::unique_ptr<SerialPort> open(int number) override;

private:
    std::mutex mutex_;
    std::map<int, std::shared_ptr<MemorySerialLine>> lines_;
};

}  // namespace platform
