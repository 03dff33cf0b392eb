#pragma once
// Push parser for the bytes a host sends to a device. It is fed whatever arrived, keeps
// a partial frame between calls and hands each complete, valid frame to a sink. A frame
// that fails its check costs only its leading 0xFF: the bytes after it are scanned again,
// so a frame cut short by a lost byte does not take the next one down with it.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "devsim/host_frames.h"

namespace devsim {

struct HostFrame {
    enum class Kind { Ident, Serial, Packet, Register } kind;
    uint32_t challenge;  // Ident
    SerialRequest serial;
    PacketRequest packet;
    RegisterCommand reg;
};

class HostFrameParser {
public:
    using Sink = std::function<void(const HostFrame&)>;

    /// Feeds count bytes; every frame completed by them goes to sink, in order.
    void feed(const uint8_t* bytes, size_t count, const Sink& sink);
    /// Frames that had a known header but failed their check.
    uint32_t rejectedFrames() const { return rejected_; }
    /// Bytes outside any frame.
    uint32_t strayBytes() const { return stray_; }

private:
    void drain(const Sink& sink);
    void dropFront(size_t n);

    uint8_t buf_[kPacketRequestSize] = {};
    size_t len_ = 0;
    uint32_t rejected_ = 0;
    uint32_t stray_ = 0;
};

}  // namespace devsim
