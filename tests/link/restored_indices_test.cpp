// Channel indices and counts in the record may hold anything a capture file restored:
// the parsers and the request builders keep every index inside its array (the sanitizer
// builds catch any slip) and send samples only to channel slots below 8.

#include <gtest/gtest.h>

#include "receive_parser.h"
#include "record_fixture.h"
#include "request_scheduler.h"
#include "serial_port_fixture.h"

using namespace zelk;
using testing_support::Bytes;
using testing_support::bytesOf;
using testing_support::operator+;
using testing_support::Parser;
using testing_support::SerialPortTest;
using testing_support::RecordTest;

namespace {

struct Garbage { int32_t channelCount, streamChannel, triggerChannel, currentChannel, mask; };

const Garbage kGarbage[] = {
    {50, 1000, -7, 1 << 30, -1},
    {-3, -1, 99, -5, 0x7FFFFF00},
    {8, 8, 8, 8, 0x1FF},
    {0, INT32_MIN, INT32_MAX, INT32_MIN, 0},
    {1, 7, 9, -1, 0xFE},
};

// A status reply (D = 1600, device trigger, stream channel 1, mask 0x03), samples, a
// one-channel block of 6 samples, and a packet header with its run.
const Bytes kReply = bytesOf({0xFF, 0x07, 0x40, 0xCE, 0x23, 0x21, 0x05, 0x03});
const Bytes kBlock = bytesOf({0xFF, 0x05, 0x00, 0x01, 0x06, 0x00, 0x0A, 0xC8, 0xD2, 0xDC, 0xE6, 0xF0, 0x61, 0x05});
const Bytes kSamples = bytesOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
const Bytes kRecord = bytesOf({0x80, 0x0C, 0x00, 0x20, 0x00, 0x0C, 0x00, 0x20});
const Bytes kPackets = bytesOf({0xFF, 0x02, 0, 0, 0, 0, 0, 0}) + kRecord + bytesOf({0x10, 0x20, 0x30, 0x40}) +
                       bytesOf({0xFF, 0x02, 4, 0, 0x20, 0, 0, 0}) + kRecord;

class RestoredIndices : public SerialPortTest {
protected:
    void restore(const Garbage& g) {
        record.ChannelCount = g.channelCount;
        record.StreamChannel = g.streamChannel;
        record.TriggerChannel = g.triggerChannel;
        record.CurrentChannel = g.currentChannel;
        record.ChDisplayEnStatusFormMcu = g.mask;
        record.TimeSizeAdj = 10;
        for (int c = 0; c < kChannelSlots; ++c) {
            record.TriggerEnable[c] = 1;
            record.DigitalChannel[c] = uint8_t(c & 1);
            record.DigitalBit[c] = uint8_t(250 - c);
        }
        record.Ring[8][0] = 0x5A;
    }
    void expectSlot8Untouched() {
        EXPECT_EQ(0x5A, record.Ring[8][0]);
        EXPECT_EQ(0u, record.PointComData[8]);
    }
};

}  // namespace

TEST_F(RestoredIndices, ParsersStayInsideTheChannelSlots) {
    finishSettingsCycle();
    for (const Garbage& g : kGarbage) {
        SCOPED_TRACE(testing::Message() << g.channelCount << " " << g.streamChannel << " " << g.triggerChannel);
        for (Parser parse : {parseStream, parseBlock, parsePacketStream}) {
            restore(g);
            resetReceiveParser();
            record.AcqMode = 1;
            for (const Bytes& bytes : {kSamples, kReply + kSamples, kBlock + kSamples, kPackets}) {
                restore(g);
                const uint32_t ringSamples = record.ComDataCount;
                parse(bytes.data(), bytes.size());
                expectSlot8Untouched();
                if (record.ComDataCount != ringSamples) {
                    // Stored samples leave the stream channel on a slot below 8.
                    EXPECT_GE(record.StreamChannel, 0);
                    EXPECT_LT(record.StreamChannel, kMaxChannels);
                }
            }
        }
    }
}

TEST_F(RestoredIndices, RequestBuildersStayInsideTheArrays) {
    record.PacketMode = 1;
    for (const Garbage& g : kGarbage) {
        SCOPED_TRACE(g.channelCount);
        // Channels 0 and 1 are shown: the mask holds those below the count kept to 0..8.
        const uint8_t mask = g.channelCount >= 2 ? 0x03 : g.channelCount == 1 ? 0x01 : 0x00;
        resetRequestScheduler();
        for (int i = 0; i < 200; ++i) {
            restore(g);
            buildSerialRequest(record, i % 2 == 0);
            ASSERT_EQ(mask, record.RequestFrame[9]);
        }
        written.clear();
        for (int i = 0; i < 48; ++i) {
            restore(g);
            clock.advance(30);
            packetComTick();
        }
        ASSERT_EQ(64u, written.size());
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(mask, written[16 * k + 9].byte);
    }
}
