#include "parser_harness.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "identification.h"
#include "link_record.h"
#include "net_link.h"
#include "receive_parser.h"
#include "request_scheduler.h"
#include "split_points.h"

namespace fuzz {
namespace {

using Parser = void (*)(const uint8_t*, size_t);

constexpr uint32_t kNearStart = 1000;
constexpr uint32_t kNearWrap = 0xFFFFFFF0u;  // the position counter and the ring index both wrap
constexpr uint32_t kMargin = 64;

Parser parserOf(ParsedFamily family) {
    switch (family) {
        case ParsedFamily::Stream: return zelk::parseStream;
        case ParsedFamily::Block: return zelk::parseBlock;
        case ParsedFamily::Packet: return zelk::parsePacketStream;
    }
    return nullptr;
}

// The record as the family's parser meets it after identification: for the stream and
// block families the settings cycle has run, so that their gate can open.
const OutsideRings& baseline(ParsedFamily family) {
    static OutsideRings stored[3];
    static bool made[3] = {};
    const int i = int(family);
    if (!made[i]) {
        T_ssDrives_& r = linkRecord();
        zelk::resetRequestScheduler();
        if (family != ParsedFamily::Packet)
            for (int n = 0; n < 10000 && !zelk::settingsCycleFinished(); ++n) zelk::buildSerialRequest(r, false);
        FUZZ_CHECK(zelk::settingsCycleFinished() || family == ParsedFamily::Packet);
        stored[i] = OutsideRings::of(r);
        made[i] = true;
    }
    return stored[i];
}

uint32_t basePosition(const uint8_t* setUp) { return (setUp[0] & 0x20) ? kNearWrap : kNearStart; }

// The ring bytes a stream of streamSize bytes can have written in channel c: from a margin
// before the channel's start position to a margin after its last possible sample, as at
// most two spans (the window may wrap round the ring's end).
template <typename Span>
void forEachWindowSpan(uint32_t base, int c, size_t streamSize, Span span) {
    const uint32_t from = (base + uint32_t(c) - kMargin) & kRingMask;
    const size_t length = streamSize + 2 * kMargin;
    const size_t first = std::min<size_t>(length, kRingSize - from);
    span(from, first);
    if (first < length) span(0, length - first);
}

void setUpRecord(T_ssDrives_& r, ParsedFamily family, const uint8_t* setUp, size_t streamSize) {
    baseline(family).restoreInto(r);
    const uint8_t o = setUp[0], m = setUp[1];
    r.AcqMode = family == ParsedFamily::Block ? 2 : 1;
    r.PacketMode = family == ParsedFamily::Packet ? 1 : 0;
    r.RunFlags = (o & 0x01) ? -1 : 0;
    r.TriggerChannel = m & 7;
    r.ChannelCount = 1 + ((m >> 3) & 7);
    const int t = r.TriggerChannel;
    r.TriggerEnable[t] = (o >> 1) & 1;
    r.TriggerEdge[t] = (o >> 2) & 1;
    r.DigitalChannel[t] = (o >> 3) & 1;
    r.DigitalBit[t] = m >> 6;
    r.TriggerLevel[t] = 0x80;
    r.TimeSizeAdj = (o & 0x10) ? 35 : 10;  // from 32 on, no software trigger and no following
    r.MeanDivisor = (o & 0x40) ? 4000 : 100;
    r.DipNumber[0] = (o & 0x80) ? 8 : 400;
    r.ChDisplayEnStatusFormMcu = setUp[2];
    r.ClockConnectHardware = 500;
    const uint32_t base = basePosition(setUp);
    for (int c = 0; c < kChannelSlots; ++c) {
        // Equal, so that the end-of-read step of a stopped acquisition (receive position
        // back to the follow position) is the same after every piece.
        r.PointComData[c] = r.FollowPos[c] = base + uint32_t(c);
        forEachWindowSpan(base, c, streamSize, [&](size_t at, size_t n) { std::memset(r.Ring[c] + at, 0, n); });
    }
    zelk::resetReceiveParser();
    zelk::resetNetLink();
    zelk::g_net.challenge = zelk::makeChallenge([] { return 0x1234567u; });
}

struct Outcome {
    OutsideRings record;
    std::vector<uint8_t> rings;  // the windows the stream could have written
    zelk::PacketStatistics stats;
    int32_t blocksSinceValid;

    bool operator==(const Outcome& o) const {
        return record == o.record && rings == o.rings && std::memcmp(&stats, &o.stats, sizeof stats) == 0 &&
               blocksSinceValid == o.blocksSinceValid;
    }
};

Outcome outcomeOf(const T_ssDrives_& r, const uint8_t* setUp, size_t streamSize) {
    Outcome out{OutsideRings::of(r), {}, zelk::packetStatistics(), zelk::blocksSinceValid()};
    // Each read leaves its own size and first bytes in the packet family's line of type 2.
    out.record.forget(offsetof(T_ssDrives_, TraceText) + 2 * kTraceLineSize, kTraceLineSize);
    const uint32_t base = basePosition(setUp);
    for (int c = 0; c < kChannelSlots; ++c)
        forEachWindowSpan(base, c, streamSize,
                          [&](size_t at, size_t n) { out.rings.insert(out.rings.end(), r.Ring[c] + at, r.Ring[c] + at + n); });
    return out;
}

}  // namespace

void checkWholeAgainstPieces(ParsedFamily family, const uint8_t* data, size_t size) {
    if (size < kSetUpBytes) return;
    T_ssDrives_& r = linkRecord();
    const Parser parse = parserOf(family);
    const uint8_t* setUp = data;
    const uint8_t* stream = data + kSetUpBytes;
    const size_t streamSize = size - kSetUpBytes;

    setUpRecord(r, family, setUp, streamSize);
    parse(stream, streamSize);
    const Outcome whole = outcomeOf(r, setUp, streamSize);
    FUZZ_CHECK(r.StreamChannel >= 0 && r.StreamChannel < kMaxChannels);

    setUpRecord(r, family, setUp, streamSize);
    size_t at = 0;
    for (size_t length : pieceLengths(stream, streamSize)) {
        parse(stream + at, length);
        at += length;
    }
    FUZZ_CHECK(outcomeOf(r, setUp, streamSize) == whole);
}

}  // namespace fuzz
