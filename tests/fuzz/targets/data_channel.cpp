// Property: each read of the data channel (the input cut into reads at points drawn from
// it) is handed up once, whole and unchanged, with its size in NotifyParam, and is
// followed by the rate text with the running byte total; the link library's packet
// parser, which takes the bytes during the call, parses them without a fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_check.h"
#include "link_record.h"
#include "net_window.h"
#include "netlink/lanvoy_app.h"
#include "receive_parser.h"
#include "split_points.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    T_ssDrives_& r = fuzz::linkRecord();
    static const fuzz::OutsideRings fresh = fuzz::OutsideRings::of(r);
    fresh.restoreInto(r);
    zelk::resetReceiveParser();

    fuzz::NetWindow window;
    fuzz::pointNetworkLibraryAt(window);
    size_t parsed = 0;
    window.onData = [&parsed](const uint8_t* bytes, size_t count) {
        zelk::parsePacketStream(bytes, count);
        parsed += count;
    };
    std::vector<uint8_t> copy(data, data + size);  // the receive buffer
    uint32_t total = 0;
    size_t at = 0;
    for (size_t length : fuzz::pieceLengths(data, size)) {
        window.sent.clear();
        CLanvoyApp().NetRecvDataDeal_Data(copy.data() + at, int32_t(length));
        if (length == 0) {
            FUZZ_CHECK(window.sent.empty());
            continue;
        }
        total += uint32_t(length);
        FUZZ_CHECK(window.sent.size() == 2);
        const fuzz::Notification& d = window.sent[0];
        FUZZ_CHECK(d.message == fuzz::kDataMsg && d.notifyParam == int32_t(length));
        FUZZ_CHECK(d.data == copy.data() + at);
        FUZZ_CHECK(d.bytes == std::vector<uint8_t>(data + at, data + at + length));
        const fuzz::Notification& info = window.sent[1];
        int count = -1, byteTotal = -1, rate = -1;
        char end = 0;
        FUZZ_CHECK(info.message == fuzz::kInfoMsg && info.notifyParam == 0);
        FUZZ_CHECK(std::sscanf(info.text.c_str(), "R[%d %d %d B/S%c", &count, &byteTotal, &rate, &end) == 4);
        FUZZ_CHECK(end == ']' && count == int(length) && byteTotal == int(total) && rate >= 0);
        at += length;
    }
    FUZZ_CHECK(parsed == size);
    return 0;
}
