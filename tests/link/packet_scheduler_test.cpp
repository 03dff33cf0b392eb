// The packet family's requests in packet mode on a COM port: one 16-byte request every
// 12th tick, the selected channel and every second pass another shown channel, the
// change rule and its counters. Frames worked out by hand: byte 15 is the sum of bytes 2
// to 14 modulo 256.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "receive_parser.h"
#include "request_scheduler.h"
#include "serial_port_fixture.h"

using namespace zelk;
using testing_support::bytesOf;
using testing_support::SerialPortTest;

namespace {

using PacketFrame = std::array<uint8_t, 16>;

// Initial record on a COM port. Channel 0: W = 0x4064, height 100, offset 125, byte 8 =
// 0 + 8 x 1, mask 0x03, two shown channels so transfer mode 22; sum 0x25D.
const PacketFrame kChannel0 = {0xFF, 0x0F, 0x20, 0x97, 0x64, 0x40, 0x64, 0x7D,
                               0x08, 0x03, 0x16, 0x00, 0x00, 0x00, 0x00, 0x5D};
// Channel 1: W = 0x4064 | 1 << 11 = 0x4864, byte 8 = 1 + 8; sum 0x266.
const PacketFrame kChannel1 = {0xFF, 0x0F, 0x20, 0x97, 0x64, 0x48, 0x64, 0x7D,
                               0x09, 0x03, 0x16, 0x00, 0x00, 0x00, 0x00, 0x66};

// The counters of the last trace line of type 1, "Send[A B C]".
std::string sendCounters(const T_ssDrives_& r) {
    const char* line = r.TraceText[1];
    const char* end = std::strchr(line, ']');
    return end != nullptr ? std::string(line, end + 1) : std::string(line);
}

class PacketTick : public SerialPortTest {
protected:
    void SetUp() override {
        SerialPortTest::SetUp();
        record.PacketMode = 1;
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance(30);
            packetComTick();
        }
    }
    // One pass: the eleven ticks before it and the twelfth.
    PacketFrame pass() {
        const size_t before = written.size();
        tick(12);
        PacketFrame f{};
        EXPECT_EQ(before + 16, written.size());
        if (written.size() == before + 16)
            for (size_t i = 0; i < 16; ++i) f[i] = written[before + i].byte;
        return f;
    }
};

}  // namespace

TEST_F(PacketTick, PacketModeParsesAllThatArrivedAtOnce) {
    // The port hands its queue over 4,095 bytes at a time, as a tty's line discipline does.
    line->setReadLimit(4095);
    std::vector<uint8_t> bytes = {0xFF, 0x33};  // a record type the parser ignores: error bytes
    bytes.resize(9000, 0x11);
    line->deviceWrite(bytes);
    readAndParsePacketPort();
    const PacketStatistics s = packetStatistics();
    EXPECT_EQ(9000u, s.bytesReceived);
    EXPECT_EQ(8998u, s.errorBytes);
    EXPECT_EQ(0, std::strncmp("[9000  8998  9000  99%] FF 33 11 ", record.TraceText[2], 33)) << record.TraceText[2];
    readAndParsePacketPort();  // nothing more arrived
    EXPECT_EQ(9000u, packetStatistics().bytesReceived);
    // What the port lost meanwhile is counted as in the serial tick.
    line->addLineErrors(2, 5);
    readAndParsePacketPort();
    EXPECT_EQ(2u, record.LinkInfo.InputOverruns);
    EXPECT_EQ(5u, record.LinkInfo.InputFramingErrors);
}

TEST_F(PacketTick, OneRequestEvery12thTickInOneWrite) {
    tick(11);
    EXPECT_TRUE(written.empty());
    tick();
    ASSERT_EQ(16u, written.size());
    EXPECT_EQ(1360u, written[0].tick);
    for (const auto& w : written) EXPECT_EQ(written[0].call, w.call);
    EXPECT_EQ(1, line->purges());
}

TEST_F(PacketTick, FirstPassDescribesAnotherShownChannelThenTheSelectedOne) {
    EXPECT_EQ(kChannel1, pass());
    EXPECT_STREQ("Send[1 1 1] FF 0F 20 97 64 48 64 7D 09 03 16 00 00 00 00 66 ", record.TraceText[1]);
    EXPECT_EQ(kChannel0, pass());
    EXPECT_STREQ("Send[2 1 2] FF 0F 20 97 64 40 64 7D 08 03 16 00 00 00 00 5D ", record.TraceText[1]);
}

TEST_F(PacketTick, EverySecondPassDescribesTheNextShownChannel) {
    record.ChannelCount = 4;
    record.ChannelShown[3] = 1;  // shown: 0, 1, 3; selected 0
    std::vector<int> channels;
    for (int i = 0; i < 12; ++i) channels.push_back(pass()[8] & 7);
    // Odd passes step the cycle position 1, 2 (hidden), 3, 0 (selected), 1, 2.
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}), channels);
}

TEST_F(PacketTick, ChangeOfTheSelectedChannelCountsForFourPassesAndClearsTheStatistics) {
    // Two channels: every fourth pass describes channel 1 (passes 1, 5, 9, 13).
    record.ChannelCount = 2;
    for (int i = 0; i < 6; ++i) pass();
    EXPECT_STREQ("Send[4 2 6] FF 0F 20 97 64 40 64 7D 08 03 16 00 00 00 00 5D ", record.TraceText[1]);

    // Not a change: another channel's settings, the selected channel's trigger level.
    record.HeightExtent[1] = 50;
    record.TriggerLevel[0] = 10;
    const auto noise = bytesOf({1, 2, 3});
    parsePacketStream(noise.data(), noise.size());
    for (int i = 0; i < 4; ++i) pass();
    EXPECT_EQ("Send[4 3 10]", sendCounters(record));
    EXPECT_EQ(3u, packetStatistics().errorBytes);

    record.HeightExtent[0] = 60;  // a change
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_EQ("Send[8 4 15]", sendCounters(record));
    EXPECT_EQ(0u, packetStatistics().errorBytes);
}

TEST_F(PacketTick, TransferModeAndLinkKindBytes) {
    struct Case { const char* name; uint8_t linkKind; uint8_t timeBase; int shown; uint8_t byte8, byte10; };
    const Case cases[] = {
        {"COM, two shown", 1, 32, 2, 0x08, 22},
        {"COM, one shown, fast time base", 1, 26, 1, 0x08, 22},
        {"COM, one shown, time base 25", 1, 25, 1, 0x08, 13},
        {"network, two shown", 2, 32, 2, 0x10, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRequestScheduler();
        record.LinkKind = c.linkKind;
        record.TimeSizeAdj = c.timeBase;
        record.ChannelShown[1] = c.shown == 2 ? -1 : 0;
        pass();  // the first pass may describe channel 1
        const PacketFrame f = pass();
        EXPECT_EQ(c.byte8, f[8]);
        EXPECT_EQ(c.byte10, f[10]);
        uint32_t sum = 0;
        for (int i = 2; i <= 14; ++i) sum += f[i];
        EXPECT_EQ(uint8_t(sum), f[15]);
    }
}

TEST_F(PacketTick, NetworkFrameBytes) {
    record.LinkKind = 2;
    record.ChannelShown[1] = 0;
    pass();
    // Byte 8 = 0 + 8 x 2, transfer mode 13, mask 0x01; sum 0x25C - 2 = 0x25A.
    EXPECT_EQ((PacketFrame{0xFF, 0x0F, 0x20, 0x97, 0x64, 0x40, 0x64, 0x7D, 0x10, 0x01, 0x0D, 0x00, 0x00, 0x00, 0x00,
                           0x5A}),
              pass());
}

TEST_F(PacketTick, QueuedOutputSendsNothingAndCountsNothing) {
    line->setOutputQueued(4);
    tick(24);
    EXPECT_TRUE(written.empty());
    EXPECT_STREQ("", record.TraceText[1]);
    line->setOutputQueued(0);
    pass();
    EXPECT_EQ("Send[3 1 1]", sendCounters(record));
}

TEST_F(PacketTick, SpecialDataStaysPendingInPacketMode) {
    const uint8_t special[4] = {9, 8, 7, 6};
    ASSERT_EQ(1, setSendSpecialData(special, 4, 1));
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_EQ(80u, written.size());  // requests only
    EXPECT_EQ(0, setSendSpecialData(special, 4, 1));
}

