// Packet family: after each 0xFF a record type. A packet header (0x02) closes the sample
// run before it and carries a status record; an extended identification body (0x0F) goes
// to the network identification; anything else is counted as error bytes up to the next
// 0xFF. Runs are collected in a fixed buffer and stored only once their header has
// confirmed their length and checksum.

#include <algorithm>
#include <cstring>

#include "channel_index.h"
#include "device_status.h"
#include "frames.h"
#include "link_state.h"
#include "net_link.h"
#include "receive_parser.h"
#include "request_scheduler.h"
#include "sample_store.h"
#include "trace.h"

namespace zelk {

namespace {

enum class Demux : uint8_t { None, TypeExpected, Header, Ident, Run, Ignored };

constexpr uint8_t kTypeHeader = 0x02;
constexpr uint8_t kTypeIdent = 0x0F;
constexpr size_t kRunCapacity = 12900;
constexpr size_t kTracedBytes = 20;

struct PacketParserState {
    Demux state = Demux::None;
    uint8_t header[frames::kPacketHeaderSize] = {};
    uint8_t ident[frames::kIdentBodySize] = {};
    uint32_t headerPos = 0;
    uint32_t identPos = 0;
    uint8_t run[kRunCapacity] = {};
    uint32_t runLength = 0;
    uint16_t runSum = 0;
    PacketStatistics stats;
};

PacketParserState g_packet;

int32_t percent(uint32_t part, uint32_t whole) { return int32_t(uint64_t(part) * 100 / whole); }

// Bit 0 of RunFlags, no DTR pulse, no network IO hold and a live watchdog.
bool gateOpen(const T_ssDrives_& r) {
    return acquiring(r) && !dtrPulseRunning() && ioHold() == 0 && r.ClockConnectHardware != 0;
}

void processHeader(T_ssDrives_& r) {
    PacketParserState& s = g_packet;
    PacketStatistics& st = s.stats;
    const uint8_t* h = s.header;
    applyStatusRecord(r, h + 6);
    if (s.runLength != frames::runLengthOf(h)) {
        ++st.lengthErrors;
    } else if (!frames::runChecksumValid(s.runSum, h)) {
        ++st.checksumErrors;
    } else if (s.runLength != 0) {
        if (gateOpen(r)) storeSamples(r, Family::Packet, s.run, s.runLength);
        if (!acquiring(r)) {
            const int32_t c = slotOf(r.StreamChannel);
            r.PointComData[c] = r.FollowPos[c];
        }
    }
    ++st.packets;
    if (st.packets != 0) st.packetErrorPercent = percent(st.lengthErrors + st.checksumErrors, st.packets);
    if (acquiring(r))
        TraceFormat(4, "PackCtr[%d %d %d %d%%] %s", int(st.lengthErrors), int(st.checksumErrors), int(st.packets),
                    st.packetErrorPercent, HexDump(h, frames::kPacketHeaderSize).c_str());
    s.runLength = 0;
    s.runSum = 0;
    s.headerPos = 0;
}

// The sum of n bytes modulo 2^16, eight bytes at a time: each 64-bit word is split into
// four 16-bit lanes of byte pairs, which are added up for at most 128 words (a lane then
// holds at most 128 x 510, below 2^16, so no lane carries into the next) and then summed.
uint16_t byteSum(const uint8_t* bytes, size_t n) {
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    uint32_t sum = 0;
    size_t i = 0;
    while (n - i >= 8) {
        uint64_t lanes = 0;
        for (size_t words = 0; words < 128 && n - i >= 8; ++words, i += 8) {
            uint64_t v;
            std::memcpy(&v, bytes + i, 8);
            lanes += (v & kLowBytes) + ((v >> 8) & kLowBytes);
        }
        for (int lane = 0; lane < 4; ++lane) sum += uint32_t(lanes >> (16 * lane)) & 0xFFFF;
    }
    for (; i < n; ++i) sum += bytes[i];
    return uint16_t(sum);
}

// Run bytes up to the next 0xFF: kept while the buffer has room, dropped beyond it.
size_t runBytes(const uint8_t* bytes, size_t n) {
    PacketParserState& s = g_packet;
    const void* ff = std::memchr(bytes, 0xFF, n);
    const size_t span = ff != nullptr ? size_t(static_cast<const uint8_t*>(ff) - bytes) : n;
    const size_t kept = std::min(span, kRunCapacity - s.runLength);
    s.runSum = uint16_t(s.runSum + byteSum(bytes, kept));
    std::memcpy(s.run + s.runLength, bytes, kept);
    s.runLength += uint32_t(kept);
    return span;
}

// The demultiplexer over a batch; returns the error bytes (bytes outside any record).
uint32_t demultiplex(T_ssDrives_& r, const uint8_t* bytes, size_t n) {
    PacketParserState& s = g_packet;
    uint32_t errors = 0;
    size_t i = 0;
    while (i < n) {
        const uint8_t b = bytes[i];
        if (b == 0xFF) {
            s.state = Demux::TypeExpected;
            s.headerPos = 0;
            s.identPos = 0;
            ++i;
            continue;
        }
        switch (s.state) {
            case Demux::TypeExpected:
                s.state = b == kTypeHeader ? Demux::Header : b == kTypeIdent ? Demux::Ident : Demux::Ignored;
                ++i;
                break;
            case Demux::Header:
                s.header[s.headerPos++] = b;
                if (s.headerPos == frames::kPacketHeaderSize) {
                    processHeader(r);
                    s.state = Demux::Run;
                }
                ++i;
                break;
            case Demux::Ident:
                s.ident[s.identPos++] = b;
                if (s.identPos == frames::kIdentBodySize) {
                    networkIdentificationCheck(s.ident);
                    s.identPos = 0;
                    s.state = Demux::None;
                }
                ++i;
                break;
            case Demux::Run:
                i += runBytes(bytes + i, n - i);
                break;
            case Demux::None:
            case Demux::Ignored: {
                const void* ff = std::memchr(bytes + i, 0xFF, n - i);
                const size_t end = ff != nullptr ? size_t(static_cast<const uint8_t*>(ff) - bytes) : n;
                errors += uint32_t(end - i);
                i = end;
                break;
            }
        }
    }
    return errors;
}

}  // namespace

void parsePacketStream(const uint8_t* bytes, size_t count) {
    T_ssDrives_* record = g_link.record;
    if (record == nullptr) return;
    T_ssDrives_& r = *record;
    PacketStatistics& st = g_packet.stats;
    markDataReceived();
    st.errorBytes += demultiplex(r, bytes, count);
    st.bytesReceived += uint32_t(count);
    if (st.bytesReceived != 0) st.byteErrorPercent = percent(st.errorBytes, st.bytesReceived);
    if (acquiring(r))
        TraceFormat(2, "[%d  %d  %d  %d%%] %s", int(count), int(st.errorBytes), int(st.bytesReceived),
                    st.byteErrorPercent, HexDump(bytes, std::min(count, kTracedBytes)).c_str());
}

void clearPacketStatistics() { g_packet.stats = PacketStatistics{}; }

PacketStatistics packetStatistics() { return g_packet.stats; }

void resetPacketParser() {
    PacketParserState& s = g_packet;
    s.state = Demux::None;
    std::memset(s.header, 0, sizeof s.header);
    std::memset(s.ident, 0, sizeof s.ident);
    s.headerPos = s.identPos = 0;
    std::memset(s.run, 0, sizeof s.run);
    s.runLength = 0;
    s.runSum = 0;
    s.stats = PacketStatistics{};
}

}  // namespace zelk
