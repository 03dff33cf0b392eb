// Property: whatever a device answers to the identification requests (a script of
// chunks, each sent in reply to one request, whose answer bytes can be made right for the
// challenge), the probe ends within its second, sends nothing but requests of one
// challenge, and succeeds only on a reply the device sent whole, with the answer of its
// family, taking the model fields from that reply.
//
// Input: chunks of [F][L][L bytes]. F bits 0-1: 1 puts the stream answer, 2 the block
// answer into the chunk at offset F >> 2 (when it fits); 0 and 3 leave it as it is.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/zelk_ident_mix.h"
#include "fuzz_check.h"
#include "link_record.h"
#include "platform/clock.h"
#include "platform/memory_port.h"
#include "port_search.h"

namespace {

constexpr uint32_t kProbeLimitMs = 1000 + 6 * 2 + 1;  // a request started just before the end
constexpr size_t kRequestSize = 6;

struct Chunk {
    std::vector<uint8_t> bytes;
    int answer;  // 0 none, 1 stream, 2 block
    size_t at;
};

std::vector<Chunk> scriptOf(const uint8_t* data, size_t size) {
    std::vector<Chunk> script;
    size_t i = 0;
    while (i + 2 <= size) {
        const uint8_t f = data[i], length = data[i + 1];
        i += 2;
        const size_t n = std::min<size_t>(length, size - i);
        script.push_back({{data + i, data + i + n}, f & 3, size_t(f >> 2)});
        i += n;
    }
    return script;
}

// The device's side: answers each whole request with the next chunk of the script.
struct ScriptedDevice {
    std::shared_ptr<platform::MemorySerialLine> line;
    std::vector<Chunk> script;
    size_t next = 0;
    std::vector<uint8_t> fromHost;
    std::vector<uint8_t> sent;
    uint32_t challenge = 0;
    int requests = 0;

    void onHostBytes(const uint8_t* b, size_t n) {
        fromHost.insert(fromHost.end(), b, b + n);
        if (fromHost.size() % kRequestSize != 0) return;
        const uint8_t* request = fromHost.data() + fromHost.size() - kRequestSize;
        FUZZ_CHECK(request[0] == 0xFF && request[1] == 0x05);
        const uint32_t c = uint32_t(request[2]) | uint32_t(request[3]) << 8 | uint32_t(request[4]) << 16 |
                           uint32_t(request[5]) << 24;
        for (int k = 2; k < 6; ++k) FUZZ_CHECK(request[k] != 0xFF);
        FUZZ_CHECK(requests == 0 || c == challenge);  // one challenge for the whole probe
        challenge = c;
        ++requests;
        if (next == script.size()) return;
        Chunk chunk = script[next++];
        if ((chunk.answer == 1 || chunk.answer == 2) && chunk.at + 4 <= chunk.bytes.size()) {
            const uint32_t a = zelk_ident::mix(c, chunk.answer == 1 ? zelk_ident::Variant::Stream
                                                                   : zelk_ident::Variant::Block);
            for (int k = 0; k < 4; ++k) chunk.bytes[chunk.at + size_t(k)] = uint8_t(a >> (8 * k));
        }
        sent.insert(sent.end(), chunk.bytes.begin(), chunk.bytes.end());
        line->deviceWrite(chunk.bytes);
    }
};

void checkIdentified(const T_ssDrives_& r, const ScriptedDevice& device) {
    const uint8_t* info = r.DeviceInfo;
    FUZZ_CHECK(info[0] == 0xFF && (info[1] == 0x0B || info[1] == 0x0F));
    const size_t length = info[1] == 0x0B ? 12 : 16;
    // The reply taken is one the device sent, whole and in order.
    FUZZ_CHECK(std::search(device.sent.begin(), device.sent.end(), info, info + length) != device.sent.end());
    FUZZ_CHECK(r.AcqMode == 1 || r.AcqMode == 2);
    FUZZ_CHECK(info[1] == 0x0B || (r.AcqMode == 1 && r.PacketMode == 1));
    const uint32_t answer = uint32_t(info[2]) | uint32_t(info[3]) << 8 | uint32_t(info[4]) << 16 |
                            uint32_t(info[5]) << 24;
    const auto family = r.AcqMode == 2 ? zelk_ident::Variant::Block : zelk_ident::Variant::Stream;
    FUZZ_CHECK(answer == zelk_ident::mix(device.challenge, family));
    // Model fields: code, letter, capability, suffix (0 a blank), flags, scale + 1.
    FUZZ_CHECK(r.DeviceName[5] == char('1' + (info[6] & 7)));
    FUZZ_CHECK(r.DeviceName[6] == char('0' + (info[6] >> 4)));
    FUZZ_CHECK(r.DeviceName[7] == char(info[7]));
    FUZZ_CHECK(r.DeviceName[9] == (info[9] == 0 ? ' ' : char(info[9])));
    FUZZ_CHECK(r.VoltsSpec == info[8]);
    FUZZ_CHECK(r.ValueBoxOn == (info[10] & 1) && r.FixedRange == ((info[10] >> 1) & 1));
    FUZZ_CHECK(r.DisplayVoltageMultiple == std::max(1, info[11] + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    T_ssDrives_& r = fuzz::linkRecord();
    static const fuzz::OutsideRings fresh = fuzz::OutsideRings::of(r);
    fresh.restoreInto(r);

    platform::MemoryPortProvider ports;
    ScriptedDevice device;
    device.line = ports.attach(1);
    device.script = scriptOf(data, size);
    device.line->setOnHostWrite([&device](const uint8_t* b, size_t n) { device.onHostBytes(b, n); });
    std::unique_ptr<platform::SerialPort> port = ports.open(1);
    FUZZ_CHECK(port != nullptr);

    const uint32_t start = platform::tickCount();
    const bool identified = zelk::probe(*port);
    FUZZ_CHECK(platform::tickCount() - start <= kProbeLimitMs);
    FUZZ_CHECK(device.requests >= 1 && device.fromHost.size() % kRequestSize == 0);
    if (identified) checkIdentified(r, device);
    return 0;
}
