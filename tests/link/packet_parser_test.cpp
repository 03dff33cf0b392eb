// Packet family parser: the demultiplexer, packet headers closing sample runs, status
// records, error counting and its trace lines. Headers are written out by hand: run
// length in h0/h1 (7 bits each), run checksum in h2/h3, status record in h6..h13.

#include <gtest/gtest.h>

#include <string>

#include "receive_parser.h"
#include "record_fixture.h"
#include "request_scheduler.h"

using namespace zelk;
using testing_support::Bytes;
using testing_support::bytesOf;
using testing_support::operator+;
using testing_support::RecordTest;

namespace {

// A: D = 1600 in bits 1-11, stream channel 1 in bits 29-31. B: stream mask 0x03 in bits
// 10-17, check (XOR of bytes 0-6, 0x20) in bits 24-30.
const Bytes kRecord = bytesOf({0x80, 0x0C, 0x00, 0x20, 0x00, 0x0C, 0x00, 0x20});
// D = 1600, device trigger, offset 300, stream channel 2, level scale 0x81, mask 0x05.
const Bytes kTriggerRecord = bytesOf({0x80, 0x8C, 0x58, 0x42, 0x02, 0x15, 0x00, 0x01});

// Builds a 16-byte packet header: two start bytes, h0 to h3, zeros for h4 and h5, then the 8-byte
// status record. header(4, 0, 0x20, 0) claims a run of 4 + 0 x 128 = 4 bytes with checksum 0x0020.
// The record carries its own check and h0 to h3 do not cover it, so a test can spoil either one
// alone.
Bytes header(uint8_t h0, uint8_t h1, uint8_t h2, uint8_t h3, const Bytes& record = kRecord) {
    return bytesOf({0xFF, 0x02, h0, h1, h2, h3, 0x00, 0x00}) + record;
}

// Claims zero bytes and checksum zero, so at the start of the input it passes as a good packet. It
// is needed to open the run: sample bytes ahead of the first header would count as error bytes.
const Bytes kEmptyRunHeader = header(0, 0, 0, 0);
const Bytes kRun = bytesOf({0x10, 0x20, 0x30, 0x40});  // sum 0xA0, AND 0x7F7F = 0x0020
const Bytes kRunHeader = header(4, 0, 0x20, 0);

using PacketParser = RecordTest;

}  // namespace

// A header comes after the samples it vouches for, so the run has to be held back until the second
// header has confirmed its length and checksum.
TEST_F(PacketParser, RunConfirmedByItsHeaderIsStored) {
    feedAtEverySplit(
        parsePacketStream, kEmptyRunHeader + kRun + kRunHeader, [&] { record.AcqMode = 1; },
        [&] {
            // The header's record puts the stream on channel 1 with mask 0x03 first.
            EXPECT_EQ(0x10, record.Ring[0][0]);
            // Mask 0x03 selects two channels, so the run is dealt out in turn: 0x10 and 0x30 to
            // ring 0, 0x20 and 0x40 to ring 1. That leaves 4 / 2 = 2 points in each.
            EXPECT_EQ(0x20, record.Ring[1][0]);
            EXPECT_EQ(0x30, record.Ring[0][1]);
            EXPECT_EQ(0x40, record.Ring[1][1]);
            EXPECT_EQ(2u, record.PointComData[0]);
            EXPECT_EQ(2u, record.PointComData[1]);
            EXPECT_EQ(1, record.StreamChannel);
            EXPECT_EQ(2, record.GoodReplies);
            const PacketStatistics s = packetStatistics();
            EXPECT_EQ(2u, s.packets);
            EXPECT_EQ(0u, s.lengthErrors);
            EXPECT_EQ(0u, s.checksumErrors);
            EXPECT_EQ(0u, s.errorBytes);
            // Two headers of 16 bytes and a run of 4.
            EXPECT_EQ(36u, s.bytesReceived);
            // The trace leaves out the start bytes 0xFF 0x02 and shows the 14 bytes h0 to h13 of
            // the latest header.
            EXPECT_STREQ("PackCtr[0 0 2 0%] 04 00 20 00 00 00 80 0C 00 20 00 0C 00 20 ", record.TraceText[4]);
            // The pair in brackets is taken before this record is counted: no bad reply and one
            // good one, from the empty-run header, although GoodReplies ends at 2.
            EXPECT_STREQ("R_Ctr[0 1] 80 0C 00 20 00 0C 00 20 ", record.TraceText[3]);
        });
}

TEST_F(PacketParser, BatchTraceShowsCountsAndTheFirst20Bytes) {
    const Bytes bytes = kEmptyRunHeader + kRun + kRunHeader;
    parsePacketStream(bytes.data(), bytes.size());
    // The numbers are batch size, error bytes, total received and error percentage. The first
    // header (16) and the run (4) fill the 20 bytes, so the closing header does not show.
    EXPECT_STREQ("[36  0  36  0%] FF 02 00 00 00 00 00 00 80 0C 00 20 00 0C 00 20 10 20 30 40 ",
                 record.TraceText[2]);
    const Bytes noise = bytesOf({0x01, 0x02});
    parsePacketStream(noise.data(), noise.size());  // the run goes on: no error bytes
    // The batch size starts again with each call while the total goes on: 36 + 2 = 38.
    EXPECT_STREQ("[2  0  38  0%] 01 02 ", record.TraceText[2]);
}

TEST_F(PacketParser, HeaderErrorsAreCountedAndTheStatusRecordStillApplies) {
    // Each case spoils one field of a header that is otherwise right. Four bytes were received,
    // but h0 = 5 claims 5, and h0 = 4 with h1 = 1 claims 4 + 128 = 132. The checksum is 0x0020,
    // but the last two cases claim 0x0021 and 0x0120.
    struct Case { const char* name; Bytes header; uint32_t lengthErrors, checksumErrors; };
    const Case cases[] = {
        {"length disagrees although the checksum matches", header(5, 0, 0x20, 0), 1, 0},
        {"length in the high bits disagrees", header(4, 1, 0x20, 0), 1, 0},
        {"checksum disagrees", header(4, 0, 0x21, 0), 0, 1},
        {"checksum disagrees in the high byte", header(4, 0, 0x20, 1), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedAtEverySplit(
            parsePacketStream, kEmptyRunHeader + kRun + c.header,
            [&] {
                record.AcqMode = 1;
                // Any value but 500 will do: it shows afterwards that a status record was applied.
                record.ClockConnectHardware = 7;
            },
            [&] {
                const PacketStatistics s = packetStatistics();
                EXPECT_EQ(c.lengthErrors, s.lengthErrors);
                EXPECT_EQ(c.checksumErrors, s.checksumErrors);
                EXPECT_EQ(2u, s.packets);
                EXPECT_EQ(50, s.packetErrorPercent);
                EXPECT_EQ(2, record.GoodReplies);
                EXPECT_EQ(500, record.ClockConnectHardware);
                // A run that disagrees with its header is dropped whole; no part of it reaches the
                // rings.
                EXPECT_EQ(0u, record.PointComData[0]);
                EXPECT_EQ(0u, record.PointComData[1]);
                EXPECT_EQ(0, record.Ring[0][0]);
            });
    }
}

TEST_F(PacketParser, StatusRecordWithADeviceTrigger) {
    feedAtEverySplit(
        parsePacketStream, header(0, 0, 0, 0, kTriggerRecord),
        [&] {
            record.AcqMode = 1;
            record.TriggerChannel = 4;
            record.PointComData[4] = 10000;
            record.StepPos[4] = 55;
        },
        [&] {
            EXPECT_EQ(1, record.GoodReplies);
            EXPECT_EQ(2, record.TriggerEnable[4]);
            // The old step position, 55, is kept in PrevStepPos before the new one replaces it.
            // The new one counts back from the write position of TriggerChannel, not of the
            // record's stream channel 2: 10000 - 300 = 9700.
            EXPECT_EQ(55u, record.PrevStepPos);
            EXPECT_EQ(10000u - 300u, record.StepPos[4]);
            EXPECT_EQ(10000u, record.TrigWritePos);
            EXPECT_EQ(2, record.StreamChannel);
            EXPECT_EQ(0x81, record.LevelScaleMask);
            EXPECT_EQ(0x05, record.ChDisplayEnStatusFormMcu);
        });
}

TEST_F(PacketParser, FailedStatusRecordIsCountedAndTheRunStillStored) {
    Bytes bad = kRecord;
    // Bytes 0 to 6 XOR to 0xA0, whose low seven bits are 0x20, so 0x21 fails the record's check
    // while the run's length and checksum stay right.
    bad[7] = 0x21;
    feedAtEverySplit(
        parsePacketStream, kEmptyRunHeader + kRun + header(4, 0, 0x20, 0, bad), [&] { record.AcqMode = 1; },
        [&] {
            EXPECT_EQ(1, record.GoodReplies);
            EXPECT_EQ(1, record.BadReplies);
            // The first header's good record has already set the channel mask, so the run can
            // still be dealt out over two channels.
            EXPECT_EQ(2u, record.PointComData[0]);
            EXPECT_EQ(0x40, record.Ring[1][1]);
            EXPECT_STREQ("R_Ctr[0 1] 80 0C 00 20 00 0C 00 21 ", record.TraceText[3]);
        });
}

TEST_F(PacketParser, FrameStartInsideAHeaderRestartsIt) {
    // If these bytes joined the run, it would be longer than the 4 bytes the full header claims;
    // if they were treated as noise, errorBytes would rise. Neither may happen.
    const Bytes cut = bytesOf({0xFF, 0x02, 0x04, 0x00});
    feedAtEverySplit(
        parsePacketStream, kEmptyRunHeader + kRun + cut + kRunHeader, [&] { record.AcqMode = 1; },
        [&] {
            const PacketStatistics s = packetStatistics();
            EXPECT_EQ(2u, s.packets);
            EXPECT_EQ(0u, s.lengthErrors);
            EXPECT_EQ(0u, s.errorBytes);
            EXPECT_EQ(2u, record.PointComData[1]);
        });
}

TEST_F(PacketParser, BytesOutsideAnyRecordAreErrorBytes) {
    const Bytes bytes = bytesOf({0x01, 0x02, 0x03}) + kEmptyRunHeader + bytesOf({0xFF, 0x05, 0xAA, 0xBB}) +
                        kEmptyRunHeader;
    feedAtEverySplit(
        parsePacketStream, bytes, [] {},
        [&] {
            const PacketStatistics s = packetStatistics();
            // Three bytes before the first header, and 0xAA 0xBB after the ignored record; its
            // start pair 0xFF 0x05 is not counted.
            EXPECT_EQ(5u, s.errorBytes);
            EXPECT_EQ(39u, s.bytesReceived);
            EXPECT_EQ(12, s.byteErrorPercent);  // 500 / 39
            EXPECT_EQ(2u, s.packets);
            EXPECT_EQ(0u, s.lengthErrors);  // the ignored record is no part of the run
        });
}

TEST_F(PacketParser, IdentificationBodyEndsInNoRecord) {
    // The body after 0xFF 0x0F has a fixed length of 14 bytes and no end mark, so the byte after
    // the fourteenth already lies outside any record.
    const Bytes body = bytesOf({0xFF, 0x0F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    feedAtEverySplit(
        parsePacketStream, body + bytesOf({0xAA, 0xBB, 0xCC}), [] {},
        [&] { EXPECT_EQ(3u, packetStatistics().errorBytes); });
    // A 0xFF inside the body abandons it: the header after it is a header.
    feedAtEverySplit(
        parsePacketStream, bytesOf({0xFF, 0x0F, 1, 2, 3}) + kEmptyRunHeader, [] {},
        [&] {
            EXPECT_EQ(1u, packetStatistics().packets);
            EXPECT_EQ(0u, packetStatistics().errorBytes);
        });
}

TEST_F(PacketParser, RunBufferHolds12900Bytes) {
    // Bytes beyond the buffer are neither kept nor summed. Of 13,000 ones the sum stays 12,900 =
    // 0x3264, so the third checksum still matches and the overflow shows as a length error alone.
    // The whole run is then lost, not just its last 100 bytes.
    struct Case { size_t runBytes; uint8_t sample; Bytes header; uint32_t stored; };
    // 12,900 ones: h0 = 12900 AND 0x7F = 100, h1 = 12900 >> 7 = 100; sum 0x3264.
    // 12,900 of 0xFE: sum 3,276,600, modulo 2^16 0xFF38, sent as 0x7F38.
    // 13,000 ones: h0 = 72, h1 = 101; only 12,900 are kept, so the length disagrees.
    const Case cases[] = {
        {12900, 0x01, header(100, 100, 0x64, 0x32), 12900},
        {12900, 0xFE, header(100, 100, 0x38, 0x7F), 12900},
        {13000, 0x01, header(72, 101, 0x64, 0x32), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.runBytes << " of " << int(c.sample));
        // The expected counts are those of a single case, so the parser and the record's point
        // counts start afresh each time.
        resetReceiveParser();
        record.PointComData[0] = 0;
        record.PointComData[1] = 0;
        const Bytes run(c.runBytes, c.sample);
        const Bytes bytes = kEmptyRunHeader + run + c.header;
        parsePacketStream(bytes.data(), bytes.size());
        EXPECT_EQ(c.stored, record.PointComData[0] + record.PointComData[1]);
        EXPECT_EQ(c.stored == 0 ? 1u : 0u, packetStatistics().lengthErrors);
        EXPECT_EQ(0u, packetStatistics().checksumErrors);
    }
}

TEST_F(PacketParser, ClosedGateStoresNothing) {
    struct Case { const char* name; int32_t runFlags; bool dtr; int32_t clock; uint32_t pointCom1; };
    // Stopped: PointComData of the stream channel is put on its FollowPos (77).
    const Case cases[] = {
        {"acquisition stopped", 0, false, 500, 77},
        {"DTR pulse running", -1, true, 500, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedAtEverySplit(
            parsePacketStream, kEmptyRunHeader + kRun + kRunHeader,
            [&] {
                record.AcqMode = 1;
                record.RunFlags = c.runFlags;
                // 30 tells the outcomes apart: it stays 30 if the channel is left alone, would be
                // 32 if the run were stored, and becomes 77 if it is put on FollowPos.
                record.PointComData[1] = 30;
                record.FollowPos[1] = 77;
                if (c.dtr) startDtrPulse();
            },
            [&] {
                EXPECT_EQ(0u, record.PointComData[0]);
                EXPECT_EQ(c.pointCom1, record.PointComData[1]);
                EXPECT_EQ(0, record.Ring[0][0]);
                // Headers are still parsed and counted while their samples are discarded.
                EXPECT_EQ(2u, packetStatistics().packets);
            });
    }
}

TEST_F(PacketParser, StoppedAcquisitionWritesNoTrafficTraces) {
    record.RunFlags = 0;
    const Bytes bytes = kEmptyRunHeader + kRun + kRunHeader;
    parsePacketStream(bytes.data(), bytes.size());
    EXPECT_STREQ("", record.TraceText[2]);
    EXPECT_STREQ("", record.TraceText[4]);
    // The status record trace does not depend on the acquisition running, unlike the batch and
    // header traces.
    EXPECT_STREQ("R_Ctr[0 1] 80 0C 00 20 00 0C 00 20 ", record.TraceText[3]);
}

TEST_F(PacketParser, ClearingTheStatisticsZeroesAllSeven) {
    // Two bytes ahead of the first header and a claim of 5 for a run of 4 raise the error counters
    // first; without that, the zeros after clearing would prove nothing.
    const Bytes bytes = bytesOf({1, 2}) + kEmptyRunHeader + kRun + header(5, 0, 0x20, 0);
    parsePacketStream(bytes.data(), bytes.size());
    const PacketStatistics before = packetStatistics();
    ASSERT_NE(0u, before.lengthErrors);
    ASSERT_NE(0u, before.errorBytes);
    clearPacketStatistics();
    const PacketStatistics s = packetStatistics();
    EXPECT_EQ(0u, s.lengthErrors + s.checksumErrors + s.packets + s.errorBytes + s.bytesReceived);
    EXPECT_EQ(0, s.packetErrorPercent);
    EXPECT_EQ(0, s.byteErrorPercent);
}
