/*
 * Cuts a byte stream into checked packets: feed appends to buffer_, passes on each packet whose
 * magic, length and CRC hold, and otherwise moves one byte ahead. An incomplete packet waits in
 * buffer_ for the next call.
 */
#include "devsim/control_stream.h"

#include <algorithm>

#include "devsim/bridge_envelope.h"

namespace devsim {
namespace {

constexpr uint8_t kMagicBytes[4] = {0x05, 0x02, 0x18, 0x20};

}  // namespace

void ControlStream::feed(const uint8_t* bytes, size_t count, const Sink& sink) {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    size_t at = 0;
    for (;;) {
        const uint8_t* p = buffer_.data() + at;
        const size_t left = buffer_.size() - at;
        const size_t head = std::min<size_t>(left, sizeof kMagicBytes);
        // Only the bytes present are compared, so a tail of 05 02 is kept as a possible start.
        if (!std::equal(p, p + head, kMagicBytes)) {
            ++skipped_;
            ++at;
            continue;
        }
        if (left < 8) break;  // magic (or its beginning) seen: wait for the length
        const uint32_t length = readLe32(p + 4);
        if (length < kEnvelopeMinSize || length > kControlPacketMax) {
            ++skipped_;
            ++at;
            continue;
        }
        if (left < length) break;
        if (!envelopeCrcValid(p, length)) {
            // A packet may still start inside this one.
            ++bad_;
            ++skipped_;
            ++at;
            continue;
        }
        sink(p, length);
        at += length;
    }
    // Erasing waits until the loop is over, because p points into buffer_.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace devsim
