#pragma once
// Push parser of the control channel as a bridge receives it: TCP delivers the host's
// heartbeats and full reports in whatever pieces it likes, so packets are put back
// together here by their envelope (magic, length, CRC). A byte that cannot start a good
// packet costs only itself: the search goes on from the next byte.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace devsim {

/// Longest control packet a bridge takes (the host sends 20 and 32 bytes).
inline constexpr size_t kControlPacketMax = 64;

class ControlStream {
public:
    using Sink = std::function<void(const uint8_t* packet, size_t size)>;

    /// Feeds received bytes; every whole packet with a matching CRC goes to sink, in order.
    void feed(const uint8_t* bytes, size_t count, const Sink& sink);
    /// Forgets a partial packet (a new connection starts afresh).
    void reset() { buffer_.clear(); }
    /// Bytes skipped because no good packet started there.
    uint64_t skippedBytes() const { return skipped_; }
    /// Envelopes complete in length whose CRC did not match.
    uint64_t badPackets() const { return bad_; }

private:
    std::vector<uint8_t> buffer_;
    uint64_t skipped_ = 0;
    uint64_t bad_ = 0;
};

}  // namespace devsim
