// Writes the seed corpora of the fuzz targets: byte streams recorded from the simulated
// devices of each family (asked for their stream by requests built here by hand), and
// hand-made identification scripts, bridge packets and capture file heads.
//
//   fuzz_make_seeds tests/fuzz/corpus
//
// The seeds are committed; run this again when a format or the simulator changes.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devsim/bridge_envelope.h"
#include "devsim/bridge_packets.h"
#include "devsim/device_config.h"
#include "devsim/models.h"
#include "devsim/sim_device.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::filesystem::path g_out;

void write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::filesystem::path dir = g_out / target;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
    std::printf("%s/%s: %zu bytes\n", target.c_str(), name.c_str(), bytes.size());
}

void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// ---- requests, as the host builds them ---------------------------------------------

Bytes identRequest() { return {0xFF, 0x05, 0x11, 0x22, 0x33, 0x44}; }

// FF 09, time base, trigger word (pre-trigger 100, channel 0, rising, enabled), level
// 0x80, volts 3, offset 0x80, settings channel 0 with the check nibble, channels 0 and 1.
Bytes serialRequest(uint8_t timeBase, bool block) {
    Bytes f = {0xFF, 0x09, uint8_t(timeBase | (block ? 0x40 : 0)), 100, 0xC0, 0x80, 3, 0x80, 0x00, 0x03};
    uint8_t x = 0;
    for (size_t i = 1; i < f.size(); ++i) x ^= f[i];
    f[8] = uint8_t(f[8] | (((x >> 4) ^ (x & 0x0F)) << 4));
    return f;
}

// FF 0F, time base, level, trigger word, volts, offset, channel 0 on a serial link,
// channels 0 and 1, transfer mode 13, then the sum of bytes 2 to 14.
Bytes packetRequest(uint8_t timeBase) {
    Bytes f = {0xFF, 0x0F, timeBase, 0x80, 100, 0xC0, 3, 0x80, 1 << 3, 0x03, 13, 0, 0, 0, 0, 0};
    uint32_t sum = 0;
    for (size_t i = 2; i < 15; ++i) sum += f[i];
    f[15] = uint8_t(sum);
    return f;
}

// ---- streams recorded from a simulated device --------------------------------------

struct Recording {
    devsim::Family family;
    uint8_t timeBase;
    devsim::FaultSwitches faults;
    bool withIdentReply;  // the reply to the identification request stays in the stream
};

Bytes record(const Recording& how, size_t limit) {
    devsim::DeviceConfig config;
    config.family = how.family;
    if (how.family == devsim::Family::Packet) config.model = devsim::findModel("Zelk-81");
    config.faults = how.faults;
    config.statusPeriodMs = 20;
    config.samplesPerScreen = 64;  // short frames: several whole ones fit in a seed
    devsim::SimDevice device(config);
    Bytes out(limit);
    size_t filled = 0;
    const Bytes ident = identRequest();
    device.onHostBytes(ident.data(), ident.size(), 0);
    filled = device.produce(5, out.data(), limit);
    if (!how.withIdentReply) filled = 0;
    const Bytes request = how.family == devsim::Family::Packet
                              ? packetRequest(how.timeBase)
                              : serialRequest(how.timeBase, how.family == devsim::Family::Block);
    for (uint32_t t = 10; t < 5000 && filled < limit; t += 5) {
        if (t % 30 == 10) device.onHostBytes(request.data(), request.size(), t);
        filled += device.produce(t, out.data() + filled, limit - filled);
    }
    out.resize(filled);
    return out;
}

void streamSeeds() {
    struct Seed {
        const char* name;
        devsim::Family family;
        uint8_t timeBase;
        devsim::FaultSwitches faults;
        bool withIdentReply;
        uint8_t setUp[3];
    };
    devsim::FaultSwitches none;
    devsim::FaultSwitches corrupt;
    corrupt.corruptEvery = 3;
    devsim::FaultSwitches drops;
    drops.dropEvery = 7;
    // Set-up bytes (see tests/fuzz/support/parser_harness.cpp): byte 0 bit 0 live, bit 1
    // trigger on, bit 2 rising, bit 3 digital, bit 4 time base 35, bit 5 positions near
    // the wrap, bit 6 mean divisor 4000, bit 7 DipNumber 8; byte 1 trigger channel and
    // channel count - 1; byte 2 the stream mask.
    const Seed seeds[] = {
        {"realtime-live", devsim::Family::Stream, 35, none, false, {0x11, 0x08, 0x03}},
        {"frames-trigger", devsim::Family::Stream, 10, none, true, {0x07, 0x08, 0x03}},
        {"frames-wrap-digital", devsim::Family::Stream, 10, none, false, {0x2F, 0x49, 0x03}},
        {"corrupt-stopped", devsim::Family::Stream, 35, corrupt, false, {0x50, 0x18, 0x0F}},
        {"drops-live", devsim::Family::Stream, 20, drops, false, {0x01, 0x08, 0x03}},
        {"realtime-live", devsim::Family::Block, 35, none, false, {0x11, 0x08, 0x03}},
        {"frames-trigger", devsim::Family::Block, 10, none, true, {0x87, 0x08, 0x03}},
        {"frames-wrap", devsim::Family::Block, 10, none, false, {0xA3, 0x09, 0x03}},
        {"corrupt-live", devsim::Family::Block, 20, corrupt, false, {0x03, 0x08, 0x03}},
        {"drops-stopped", devsim::Family::Block, 35, drops, false, {0x10, 0x08, 0x00}},
        {"realtime-live", devsim::Family::Packet, 35, none, false, {0x11, 0x08, 0x03}},
        {"frames-trigger", devsim::Family::Packet, 10, none, true, {0x07, 0x08, 0x03}},
        {"frames-wrap", devsim::Family::Packet, 10, none, false, {0x63, 0x09, 0x03}},
        {"corrupt-live", devsim::Family::Packet, 20, corrupt, false, {0x01, 0x38, 0xFF}},
        {"drops-stopped", devsim::Family::Packet, 35, drops, false, {0x00, 0x08, 0x03}},
    };
    for (const Seed& s : seeds) {
        const Bytes stream = record({s.family, s.timeBase, s.faults, s.withIdentReply}, 3000);
        Bytes input(s.setUp, s.setUp + 3);
        input.insert(input.end(), stream.begin(), stream.end());
        const std::string family(devsim::familyName(s.family));
        write(family + "_parser", s.name, input);
        // The network data channel carries the packet family's stream unchanged.
        if (s.family == devsim::Family::Packet) write("data_channel", s.name, stream);
    }
}

// ---- identification scripts: chunks [F][L][bytes], F bits 0-1 the answer to put in
// (1 stream, 2 block) at offset F >> 2 --------------------------------------------------

Bytes chunk(int answer, size_t answerAt, const Bytes& bytes) {
    Bytes c = {uint8_t(answer | (answerAt << 2)), uint8_t(bytes.size())};
    c.insert(c.end(), bytes.begin(), bytes.end());
    return c;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void identSeeds() {
    // Zelk-52A: code 0x24, letter 'A', capability 0x64, no suffix, flags 0, scale 0.
    const Bytes reply52A = {0xFF, 0x0B, 0, 0, 0, 0, 0x24, 'A', 0x64, 0x00, 0x00, 0x00};
    // Zelk-81 in the packet family: the extended reply with its four stored bytes.
    const Bytes extended81 = {0xFF, 0x0F, 0, 0, 0, 0, 0x17, 'S', 0x64, 0x00, 0x01, 0x00, 0x10, 0x02, 0x00, 0x00};
    const Bytes junk = {0x01, 0x7F, 0x00, 0x33, 0x44};
    // The reply less its model code byte: completed by the next reply's 0xFF, the window
    // ending there starts FF 0B and carries the right answer.
    const Bytes lostByte = {0xFF, 0x0B, 0, 0, 0, 0, 'A', 0x64, 0x00, 0x00, 0x00};
    write("ident_probe", "stream", chunk(1, 2, reply52A));
    write("ident_probe", "block", chunk(2, 2, reply52A));
    write("ident_probe", "extended", chunk(1, 2, extended81));
    write("ident_probe", "wrong-then-right", chunk(0, 2, reply52A) + chunk(0, 2, reply52A) + chunk(2, 2, reply52A));
    write("ident_probe", "junk-before-reply", chunk(1, 7, junk + reply52A));
    write("ident_probe", "lost-byte", chunk(1, 2, lostByte) + chunk(1, 2, reply52A));
    write("ident_probe", "silent", {});
}

// ---- bridge packets ---------------------------------------------------------------

uint32_t loopbackBridge() { return 127u | 2u << 24; }  // 127.0.0.2, first octet first

void bridgeSeeds() {
    devsim::BridgeIdentity bridge;
    const auto reply = devsim::buildDiscoveryReply(bridge, loopbackBridge(), 8000, 8001);
    write("discovery_reply", "bridge", Bytes(reply.begin(), reply.end()));
    bridge.model = "zelk-se2";
    const auto lower = devsim::buildDiscoveryReply(bridge, loopbackBridge(), 8000, 8001);
    write("discovery_reply", "lower-case-model", Bytes(lower.begin(), lower.end()));
    bridge.model = "Xelk-SE2";
    const auto other = devsim::buildDiscoveryReply(bridge, loopbackBridge(), 8000, 8001);
    write("discovery_reply", "other-model", Bytes(other.begin(), other.end()));
    Bytes longer(reply.begin(), reply.end());
    longer.push_back(0);
    devsim::sealEnvelope(longer.data(), longer.size());
    write("discovery_reply", "113-bytes", longer);

    const auto report = devsim::buildControlReport(devsim::LineSettings{});
    write("control_report", "report", Bytes(report.begin(), report.end()));
    Bytes heartbeat(devsim::kHeartbeatSize, 0);
    heartbeat[8] = devsim::kHeartbeatType;
    devsim::sealEnvelope(heartbeat.data(), heartbeat.size());
    write("control_report", "heartbeat", heartbeat);
    Bytes two(report.begin(), report.end());
    two.insert(two.end(), report.begin(), report.end());
    write("control_report", "two-reports", two);
}

// ---- capture file heads (the target completes each to its full size) ---------------

Bytes captureHead(bool current, uint32_t channels, uint32_t modelCode) {
    Bytes f(current ? 1399 : 1363, 0);
    put32(f, 0, current ? 0x20101018 : 0x12345678);
    put32(f, 4, channels);
    put32(f, 4 + 4 * 2, 1);     // ViewOption
    put32(f, 4 + 4 * 6, 1);     // RunFlags
    put32(f, 4 + 4 * 9, 3);     // stream mask
    put32(f, 4 + 4 * 10, 50);   // TriggerX
    put32(f, 4 + 4 * 14, 31);   // TimebaseCopy
    put32(f, 4 + 4 * 15, modelCode);
    put32(f, 4 + 4 * 16, 0x12345678);
    put32(f, 4 + 4 * 17, 3);    // FileDiagFlags
    put32(f, 4 + 4 * 99, 0xAABBCCDD);
    put32(f, 804, 20);          // TimeSizeAdj
    put32(f, 816, 0x55);        // DeviceInfo present
    put32(f, 820, 0xFF);
    put32(f, 824, 0x0B);
    for (size_t c = 0; c < 9; ++c) {
        put32(f, 940 + 4 * c, 1);              // ChannelShown
        put32(f, 1012 + 4 * c, 1600);          // DipNumber
        put32(f, 1048 + 4 * c, 5);             // HeightExtent
        if (current) put32(f, 1084 + 4 * c, 2);  // FactorIndex
    }
    return f;
}

void captureSeeds() {
    constexpr uint32_t k52A = 0x20413235;  // '5', '2', 'A', ' '
    write("capture_file", "current-one-channel", captureHead(true, 1, k52A));
    write("capture_file", "current-no-model", captureHead(true, 2, 0));
    write("capture_file", "current-twelve-channels", captureHead(true, 12, k52A));
    write("capture_file", "older-one-channel", captureHead(false, 1, 0));
    Bytes wild = captureHead(true, 8, k52A);
    put32(wild, 4 + 4 * 3, 20);            // CurrentChannel
    put32(wild, 4 + 4 * 4, uint32_t(-3));  // TriggerChannel
    put32(wild, 4 + 4 * 8, 9);             // StreamChannel
    put32(wild, 416, 5000);                // DeviceDipNumber
    put32(wild, 808, 255);                 // TimeSizeOnLock
    for (size_t c = 0; c < 9; ++c) put32(wild, 1048 + 4 * c, 0);
    write("capture_file", "out-of-range-fields", wild);
    const Bytes head = captureHead(true, 1, k52A);
    write("capture_file", "truncated", Bytes(head.begin(), head.begin() + 100));
}

// A settings block of 1032 bytes (offsets of the settings file) with language, background,
// saved volts, a custom title, the selected custom channel and line width; and the same
// block with those fields out of range, a short file and port indices.
void settingsSeeds() {
    Bytes block(1032, 0);
    put32(block, 0, 2);     // language
    put32(block, 4, 1);     // background
    put32(block, 12, 3);    // savedHeightExtent[0]
    std::memcpy(block.data() + 124, "Pressure", 8);  // customTitle[0]
    put32(block, 412, 2);   // selectedCustomChannel
    put32(block, 492, 3);   // lineWidth
    write("settings_files", "complete-block", block);
    Bytes wild = block;
    put32(wild, 0, 7);
    put32(wild, 4, uint32_t(-1));
    put32(wild, 12, 400);
    std::memset(wild.data() + 124, 'x', 16);
    put32(wild, 412, 9);
    put32(wild, 492, 12);
    write("settings_files", "out-of-range-fields", wild);
    write("settings_files", "short-block", Bytes(block.begin(), block.begin() + 500));
    Bytes marks(256, 0);
    for (size_t i = 0; i < 256; i += 3) marks[i] = 0xAA;
    write("settings_files", "port-index", marks);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    g_out = argv[1];
    streamSeeds();
    identSeeds();
    bridgeSeeds();
    captureSeeds();
    settingsSeeds();
    return 0;
}
