/*
 * Cuts the host's byte stream into frames and hands the decoded ones to a sink. feed adds one byte
 * at a time to buf_ and lets drain take out what is complete. Bytes that cannot start a frame
 * count as stray, and whole frames that fail to decode count as rejected. Either way just one byte
 * is dropped, so a frame starting inside a bad one is still found.
 */
#include "devsim/host_frame_parser.h"

#include <cstring>

namespace devsim {
namespace {

// Frame size by the type byte after 0xFF; 0 for a type no host sends.
size_t frameSize(uint8_t type) {
    switch (type) {
        case 0x05: return kIdentRequestSize;
        case 0x09: return kSerialRequestSize;
        case 0x0F: return kPacketRequestSize;
        case 0x04: return kRegisterCommandSize;
        default: return 0;
    }
}

bool decode(const uint8_t* f, HostFrame* out) {
    switch (f[1]) {
        case 0x05:
            if (auto c = parseIdentRequest(f)) {
                out->kind = HostFrame::Kind::Ident;
                out->challenge = *c;
                return true;
            }
            return false;
        case 0x09:
            if (auto r = parseSerialRequest(f)) {
                out->kind = HostFrame::Kind::Serial;
                out->serial = *r;
                return true;
            }
            return false;
        case 0x0F:
            if (auto r = parsePacketRequest(f)) {
                out->kind = HostFrame::Kind::Packet;
                out->packet = *r;
                return true;
            }
            return false;
        // Only 0x04 gets here, because drain drops types unknown to frameSize.
        default:
            if (auto r = parseRegisterCommand(f)) {
                out->kind = HostFrame::Kind::Register;
                out->reg = *r;
                return true;
            }
            return false;
    }
}

}  // namespace

void HostFrameParser::feed(const uint8_t* bytes, size_t count, const Sink& sink) {
    for (size_t i = 0; i < count; ++i) {
        // Draining after each byte means buf_ needs room for no more than the longest frame.
        buf_[len_++] = bytes[i];
        drain(sink);
    }
}

void HostFrameParser::dropFront(size_t n) {
    // The two ranges overlap, hence memmove.
    std::memmove(buf_, buf_ + n, len_ - n);
    len_ -= n;
}

void HostFrameParser::drain(const Sink& sink) {
    while (len_ > 0) {
        if (buf_[0] != 0xFF) {
            ++stray_;
            dropFront(1);
            continue;
        }
        if (len_ < 2) return;
        const size_t size = frameSize(buf_[1]);
        if (size == 0) {
            ++stray_;
            dropFront(1);
            continue;
        }
        if (len_ < size) return;
        HostFrame frame{};
        if (decode(buf_, &frame)) {
            // The frame is a decoded copy, so its bytes can go before the sink runs.
            dropFront(size);
            sink(frame);
        } else {
            ++rejected_;
            dropFront(1);
        }
    }
}

}  // namespace devsim
