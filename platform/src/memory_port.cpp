/*
 * Simulates serial ports in memory. MemoryPortProvider maps a port number to a shared
 * MemorySerialLine, and open() hands out a MemorySerialPort as the host's end of it. Host writes
 * collect in fromHost_ and are passed to the device's callback; deviceWrite() fills toHost_, which
 * the port reads. The line also holds the state that its setters script and its getters report,
 * all under its mutex_. It can outlive the port, so what the host did can be read after the close.
 */
#include "platform/memory_port.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"

namespace platform {

// The host's end of a MemorySerialLine.
class MemorySerialPort final : public SerialPort {
public:
    explicit MemorySerialPort(std::shared_ptr<MemorySerialLine> line) : line_(std::move(line)) {}

    // Lets the number be opened again; the line keeps its queues, DTR level and counters for the
    // next open.
    ~MemorySerialPort() override {
        std::lock_guard lock(line_->mutex_);
        line_->open_ = false;
    }

    bool configure(uint32_t bitRate) override {
        std::lock_guard lock(line_->mutex_);
        line_->bitRate_ = bitRate;
        changeDtr(false);
        return true;
    }

    bool setDtr(bool high) override {
        std::lock_guard lock(line_->mutex_);
        changeDtr(high);
        return true;
    }

    bool purge(unsigned flags) override {
        std::lock_guard lock(line_->mutex_);
        ++line_->purges_;
        // Receive clear is the one flag with an effect here; bytes the host has written stay for
        // takeHostBytes().
        if (flags & kPurgeRxClear) line_->toHost_.clear();
        return true;
    }

    std::optional<SerialStatus> status() override {
        std::lock_guard lock(line_->mutex_);
        if (!line_->statusReadable_) return std::nullopt;
        return SerialStatus{static_cast<uint32_t>(readable()), line_->outputQueued_};
    }

    long read(uint8_t* buffer, size_t max) override {
        std::lock_guard lock(line_->mutex_);
        auto& queue = line_->toHost_;
        // With 10 bytes queued and a read limit of 4, status() reports 4, and reads with a larger
        // max return 4, 4 and 2.
        size_t n = std::min(max, readable());
        std::copy_n(queue.begin(), n, buffer);
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<long>(n);
    }

    long write(const uint8_t* bytes, size_t count) override {
        std::function<void(const uint8_t*, size_t)> onWrite;
        {
            std::lock_guard lock(line_->mutex_);
            // Queued before the callback runs, so the callback can already take these bytes with
            // takeHostBytes().
            line_->fromHost_.insert(line_->fromHost_.end(), bytes, bytes + count);
            // A copy, so that setOnHostWrite() may replace the callback while this one runs.
            onWrite = line_->onHostWrite_;
        }
        if (onWrite) onWrite(bytes, count);  // unlocked: the device may answer at once
        return static_cast<long>(count);
    }

    std::optional<LineErrors> takeLineErrors() override {
        std::lock_guard lock(line_->mutex_);
        // Returns the counts and zeroes them in one locked step, so no error is lost or reported
        // twice.
        return std::exchange(line_->lineErrors_, {});
    }

private:
    // What one read can take now. Called locked.
    size_t readable() const {
        const size_t queued = line_->toHost_.size();
        return line_->readLimit_ != 0 ? std::min(queued, line_->readLimit_) : queued;
    }
    // Records a DTR edge; a level that does not change is no edge. Called locked.
    void changeDtr(bool high) {
        if (line_->dtr_ == high) return;
        line_->dtr_ = high;
        line_->dtrChanges_.push_back({tickCount(), high});
    }

    std::shared_ptr<MemorySerialLine> line_;
};

void MemorySerialLine::deviceWrite(const uint8_t* bytes, size_t count) {
    std::lock_guard lock(mutex_);
    toHost_.insert(toHost_.end(), bytes, bytes + count);
}

std::vector<uint8_t> MemorySerialLine::takeHostBytes() {
    std::lock_guard lock(mutex_);
    return std::exchange(fromHost_, {});
}

void MemorySerialLine::setOnHostWrite(std::function<void(const uint8_t*, size_t)> callback) {
    std::lock_guard lock(mutex_);
    onHostWrite_ = std::move(callback);
}

std::vector<DtrChange> MemorySerialLine::dtrChanges() const {
    std::lock_guard lock(mutex_);
    return dtrChanges_;
}

bool MemorySerialLine::dtr() const {
    std::lock_guard lock(mutex_);
    return dtr_;
}

uint32_t MemorySerialLine::bitRate() const {
    std::lock_guard lock(mutex_);
    return bitRate_;
}

int MemorySerialLine::purges() const {
    std::lock_guard lock(mutex_);
    return purges_;
}

int MemorySerialLine::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

bool MemorySerialLine::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

// The count is only reported by status(); host writes do not change it.
void MemorySerialLine::setOutputQueued(uint32_t count) {
    std::lock_guard lock(mutex_);
    outputQueued_ = count;
}

void MemorySerialLine::setStatusReadable(bool readable) {
    std::lock_guard lock(mutex_);
    statusReadable_ = readable;
}

// Checked only when a port is opened: one already open goes on working.
void MemorySerialLine::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void MemorySerialLine::addLineErrors(uint32_t overruns, uint32_t framing) {
    std::lock_guard lock(mutex_);
    lineErrors_.overruns += overruns;
    lineErrors_.framing += framing;
}

void MemorySerialLine::setReadLimit(size_t bytes) {
    std::lock_guard lock(mutex_);
    readLimit_ = bytes;
}

std::shared_ptr<MemorySerialLine> MemoryPortProvider::attach(int number) {
    auto line = std::make_shared<MemorySerialLine>();
    std::lock_guard lock(mutex_);
    // Replaces a line attached earlier under this number; a port open on the old line keeps using
    // it.
    lines_[number] = line;
    return line;
}

std::unique_ptr<SerialPort> MemoryPortProvider::open(int number) {
    std::shared_ptr<MemorySerialLine> line;
    {
        std::lock_guard lock(mutex_);
        auto it = lines_.find(number);
        if (it == lines_.end()) return nullptr;
        line = it->second;
    }
    {
        std::lock_guard lock(line->mutex_);
        // Checked and set under one lock, so of two simultaneous opens one gets the line and the
        // other nullptr.
        if (!line->available_ || line->open_) return nullptr;
        line->open_ = true;
        ++line->opens_;
    }
    return std::make_unique<MemorySerialPort>(std::move(line));
}

}  // namespace platform
