// Throughput of the three receive parsers on valid frames of an eight-channel device, fed
// in reads of 4,096 bytes as the serial tick and packet mode read them. The input is
// built once per benchmark with devsim's frame builders and ends on a frame boundary, so
// that iterations follow on each other; each iteration parses about 64 MiB.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/t_ss_drives.h"
#include "devsim/device_frames.h"
#include "link_state.h"
#include "receive_parser.h"
#include "record_init.h"
#include "request_scheduler.h"
#include "test_seams.h"

namespace {

constexpr size_t kInputBytes = size_t(64) << 20;
constexpr size_t kReadSize = 4096;
constexpr uint32_t kChannels = 8;
constexpr uint32_t kBlockSamples = 1600;  // per channel: the largest block
constexpr uint32_t kRunBytes = kChannels * kBlockSamples;

T_ssDrives_ g_record;

// Eight shown channels at a fast time base (FollowPos and the software trigger of
// channel 0 run on every sample), the settings cycle over.
void prepareLibrary(int32_t acqMode) {
    zelk::resetLibraryForTests();
    zelk::initialiseRecord(g_record);
    zelk::g_link.record = &g_record;
    g_record.AcqMode = acqMode;
    g_record.ChannelCount = int32_t(kChannels);
    for (uint32_t c = 0; c < kChannels; ++c) g_record.ChannelShown[c] = -1;
    g_record.TimeSizeAdj = 20;
    g_record.TriggerEnable[0] = 1;
    while (!zelk::settingsCycleFinished()) zelk::buildSerialRequest(g_record, false);
}

devsim::StatusFields allChannels() {
    devsim::StatusFields f{};
    f.samplesPerScreen = 1600;
    f.streamChannel = kChannels - 1;  // the next sample is channel 0's
    f.streamMask = 0xFF;
    return f;
}

// A slow sine-like ramp per channel, never 0xFF.
uint8_t sampleCode(uint64_t n, uint32_t channel) {
    const uint32_t phase = uint32_t((n * 7 + channel * 31) % 508);
    return uint8_t(phase < 254 ? phase : 507 - phase);
}

void appendSamples(std::vector<uint8_t>& out, size_t count, uint64_t& n) {
    for (size_t i = 0; i < count; ++i, ++n) out.push_back(sampleCode(n / kChannels, uint32_t(n % kChannels)));
}

void appendStatusReply(std::vector<uint8_t>& out) {
    uint8_t reply[devsim::kStatusReplySize];
    devsim::buildStatusReply(allChannels(), reply);
    out.insert(out.end(), reply, reply + sizeof reply);
}

// Status replies, each followed by 64 KiB of samples, all channels in turn.
std::vector<uint8_t> streamInput() {
    std::vector<uint8_t> out;
    out.reserve(kInputBytes + 65536);
    uint64_t n = 0;
    while (out.size() < kInputBytes) {
        appendStatusReply(out);
        appendSamples(out, 65536 - devsim::kStatusReplySize, n);
    }
    return out;
}

// A status reply and then data blocks of eight channels of 1,600 samples.
std::vector<uint8_t> blockInput() {
    std::vector<uint8_t> out;
    out.reserve(kInputBytes + 2 * kRunBytes);
    std::vector<uint8_t> samples, block(kRunBytes + devsim::kBlockOverhead);
    uint64_t n = 0;
    appendStatusReply(out);
    while (out.size() < kInputBytes) {
        samples.clear();
        appendSamples(samples, kRunBytes, n);
        const size_t size = devsim::buildDataBlock(0, kChannels, kBlockSamples, samples.data(), block.data(), block.size());
        out.insert(out.end(), block.begin(), block.begin() + ptrdiff_t(size));
    }
    return out;
}

// Packet headers, each closing a run of eight channels of 1,600 samples.
std::vector<uint8_t> packetInput() {
    std::vector<uint8_t> out;
    out.reserve(kInputBytes + 2 * kRunBytes);
    uint8_t header[devsim::kPacketHeaderSize];
    devsim::buildPacketHeader(0, 0, allChannels(), header);
    out.insert(out.end(), header, header + sizeof header);
    uint64_t n = 0;
    while (out.size() < kInputBytes) {
        const size_t start = out.size();
        appendSamples(out, kRunBytes, n);
        const uint16_t sum = devsim::runChecksum(out.data() + start, kRunBytes);
        devsim::buildPacketHeader(kRunBytes, sum, allChannels(), header);
        out.insert(out.end(), header, header + sizeof header);
    }
    return out;
}

void parseAll(benchmark::State& state, const std::vector<uint8_t>& input, void (*parse)(const uint8_t*, size_t)) {
    for (auto _ : state) {
        for (size_t at = 0; at < input.size(); at += kReadSize)
            parse(input.data() + at, std::min(kReadSize, input.size() - at));
        benchmark::DoNotOptimize(g_record.PointComData[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}

void BM_StreamParser(benchmark::State& state) {
    static const std::vector<uint8_t> input = streamInput();
    prepareLibrary(1);
    parseAll(state, input, zelk::parseStream);
    if (g_record.GoodReplies == 0 || g_record.BadReplies != 0) state.SkipWithError("status replies were not accepted");
}

void BM_BlockParser(benchmark::State& state) {
    static const std::vector<uint8_t> input = blockInput();
    prepareLibrary(2);
    parseAll(state, input, zelk::parseBlock);
    if (g_record.GoodBlocks == 0) state.SkipWithError("no block was accepted");
}

void BM_PacketParser(benchmark::State& state) {
    static const std::vector<uint8_t> input = packetInput();
    prepareLibrary(1);
    parseAll(state, input, zelk::parsePacketStream);
    const zelk::PacketStatistics s = zelk::packetStatistics();
    if (s.packets == 0 || s.lengthErrors + s.checksumErrors + s.errorBytes != 0)
        state.SkipWithError("packets were not accepted");
}

}  // namespace

BENCHMARK(BM_StreamParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketParser)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
