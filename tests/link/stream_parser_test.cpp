// Stream family parser: sample bytes between status replies, fed whole and split at every
// byte boundary. Frames are written out by hand from the frame tables.

#include <gtest/gtest.h>

#include <functional>

#include "receive_parser.h"
#include "record_fixture.h"
#include "request_scheduler.h"

using namespace zelk;
using testing_support::Bytes;
using testing_support::bytesOf;
using testing_support::operator+;
using testing_support::RecordTest;

namespace {

// D = 1600, no trigger, stream channel 3, level scale 0, stream mask 0x0F.
const Bytes kReplyCh3Mask0F = bytesOf({0xFF, 0x07, 0x40, 0x66, 0x00, 0x60, 0x00, 0x0F});
// D = 1600, device trigger, offset 0x123, stream channel 1, level scale 5, mask 0x03.
const Bytes kReplyTriggered = bytesOf({0xFF, 0x07, 0x40, 0xCE, 0x23, 0x21, 0x05, 0x03});
// D = 100, device trigger, offset 0x123 (more than D), stream channel 1, scale 5, mask 3.
const Bytes kReplyShortScreen = bytesOf({0xFF, 0x07, 0x64, 0xC8, 0x23, 0x21, 0x05, 0x03});
// D = 0x1FF: R1 is 0xFF inside the counted body. Stream channel 0, mask 0x01.
const Bytes kReplyFFInBody = bytesOf({0xFF, 0x07, 0xFF, 0x39, 0x00, 0x00, 0x00, 0x01});

// Fixture for the stream parser tests. AcqMode 1 is set for each test, but the settings cycle is
// left to ready(), because samples are stored only once that cycle is over and one test needs it
// still running.
class StreamParser : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        record.AcqMode = 1;
    }
    // Belongs at the start of a test's setup, before the record fields it wants. A case that needs
    // the cycle running again calls resetRequestScheduler() after it.
    void ready() { finishSettingsCycle(); }
};

}  // namespace

// StreamChannel names the channel of the last sample, so the parser steps first and stores second:
// from channel 0 with mask 0b0101 the four samples go to channels 2, 0, 2, 0.
TEST_F(StreamParser, SamplesLandAtTheReceivePositionSteppingOverTheMask) {
    feedAtEverySplit(
        parseStream, bytesOf({0x0A, 0x0B, 0x0C, 0x0D}),
        [&] {
            ready();
            record.ChannelCount = 4;
            record.ChDisplayEnStatusFormMcu = 0b0101;
            record.StreamChannel = 0;
            record.PointComData[0] = 1000;
            record.PointComData[2] = 0x7FFFFF;  // the next sample wraps the ring
        },
        [&] {
            EXPECT_EQ(0x0A, record.Ring[2][0x7FFFFF]);
            EXPECT_EQ(0x0B, record.Ring[0][1000]);
            EXPECT_EQ(0x0C, record.Ring[2][0]);
            EXPECT_EQ(0x0D, record.Ring[0][1001]);
            EXPECT_EQ(1002u, record.PointComData[0]);
            // The receive position is a running count and is not wrapped itself; only the ring
            // index is masked. 0x7FFFFF plus two samples gives 0x800001, while the second of them
            // sits at index 0.
            EXPECT_EQ(0x800001u, record.PointComData[2]);
            EXPECT_EQ(0u, record.PointComData[1]);
            EXPECT_EQ(0u, record.PointComData[3]);
            EXPECT_EQ(0, record.Ring[1][0]);
            EXPECT_EQ(0, record.StreamChannel);
            // ComDataCount counts the samples of both channels together, unlike PointComData.
            EXPECT_EQ(4u, record.ComDataCount);
        });
}

// With no channel in the mask the step yields channel 0, whatever channel the stream was on.
// Starting at 5 shows that the old channel gets none of the samples.
TEST_F(StreamParser, EmptyMaskSendsEverySampleToChannel0) {
    feedAtEverySplit(
        parseStream, bytesOf({1, 2, 3, 4, 5}),
        [&] {
            ready();
            record.ChDisplayEnStatusFormMcu = 0;
            record.StreamChannel = 5;
        },
        [&] {
            for (int i = 0; i < 5; ++i) EXPECT_EQ(i + 1, record.Ring[0][i]);
            EXPECT_EQ(5u, record.PointComData[0]);
            EXPECT_EQ(0u, record.PointComData[5]);
            EXPECT_EQ(0, record.StreamChannel);
        });
}

// A reply and the samples behind it arrive in one run of bytes, so the new mask and stream channel
// must be in force before the first sample after the frame is placed.
TEST_F(StreamParser, StatusReplySetsTheStreamAndTheNextSamplesFollowIt) {
    feedAtEverySplit(
        parseStream, kReplyCh3Mask0F + bytesOf({1, 2, 3, 4, 5}),
        [&] {
            ready();
            // Starting values that differ from the expected ones, so that the checks prove a
            // write: 0 becomes 1600, the watchdog goes from 300 to 500, and TriggerEnable goes
            // from 3 to 1, keeping bit 0.
            record.DeviceDipNumber = 0;
            record.ClockConnectHardware = 300;
            record.TriggerEnable[0] = 3;
        },
        [&] {
            EXPECT_EQ(1, record.GoodReplies);
            EXPECT_EQ(0, record.BadReplies);
            EXPECT_EQ(1600, record.DeviceDipNumber);
            EXPECT_EQ(500, record.ClockConnectHardware);
            EXPECT_EQ(0x0F, record.ChDisplayEnStatusFormMcu);
            EXPECT_EQ(1, record.TriggerEnable[0]);  // no device trigger: bit 1 cleared
            // ReplyBytes holds the length byte first and then the six body bytes, each widened to
            // 32 bits. The leading 0xFF is not kept.
            const int32_t reply[7] = {7, 0x40, 0x66, 0x00, 0x60, 0x00, 0x0F};
            EXPECT_EQ(0, std::memcmp(reply, record.ReplyBytes, sizeof reply));
            // From stream channel 3 the samples go 0, 1, 2, 3, 0.
            EXPECT_EQ(1, record.Ring[0][0]);
            EXPECT_EQ(2, record.Ring[1][0]);
            EXPECT_EQ(3, record.Ring[2][0]);
            EXPECT_EQ(4, record.Ring[3][0]);
            EXPECT_EQ(5, record.Ring[0][1]);
            EXPECT_EQ(0, record.StreamChannel);
        });
}

// The step position is the trigger channel's receive position less the reply's offset, the offset
// limited to D. 0x123 is 291, so D = 1600 gives 5000 - 291 = 4709, and D = 100 gives 5000 - 100 =
// 4900.
TEST_F(StreamParser, DeviceTriggerSetsTheStepPositions) {
    struct Case { const char* name; Bytes reply; uint32_t stepPos; };
    const Case cases[] = {
        {"offset within the screen", kReplyTriggered, 5000 - 0x123},
        {"offset capped at the device's screen", kReplyShortScreen, 5000 - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedAtEverySplit(
            parseStream, c.reply,
            [&] {
                ready();
                // Differs from the reply's stream channel 1 on purpose: the step positions must go
                // to the trigger channel, not to the channel that is streaming.
                record.TriggerChannel = 2;
                record.PointComData[2] = 5000;
                // The old step position has to be saved to PrevStepPos before the new one
                // overwrites it.
                record.StepPos[2] = 777;
                record.TriggerEnable[2] = 1;
            },
            [&] {
                EXPECT_EQ(1, record.GoodReplies);
                // A device trigger sets bit 1 and leaves bit 0 as it was: 1 becomes 3.
                EXPECT_EQ(3, record.TriggerEnable[2]);
                EXPECT_EQ(777u, record.PrevStepPos);
                EXPECT_EQ(c.stepPos, record.StepPos[2]);
                EXPECT_EQ(c.stepPos, record.LastStepPos);
                // The receive position itself, without the offset taken off.
                EXPECT_EQ(5000u, record.TrigWritePos);
                EXPECT_EQ(5, record.LevelScaleMask);
                EXPECT_EQ(3, record.ChDisplayEnStatusFormMcu);
                EXPECT_EQ(1, record.StreamChannel);
            });
    }
}

// The length byte counts itself: 3 means two more bytes, 10 means nine more. The end of a frame
// comes from this count alone, so the byte after it is a sample even when the frame was too short
// to parse or failed its check.
TEST_F(StreamParser, RepliesAreCountedNotLookedAt) {
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t good, bad;
        int32_t replyBytes[7];
        uint8_t firstSample;  // the sample after the frame, stored on channel 0
        int32_t dip;
    };
    // The length 10 body is that of kReplyShortScreen with its last byte 0x01 instead of 0x03,
    // which is enough to fail the check. The length 3 frame counts as neither good nor bad.
    const Case cases[] = {
        {"length byte 3: collected, not parsed", bytesOf({0xFF, 0x03, 0xAA, 0xBB, 0x10}), 0, 0,
         {3, 0xAA, 0xBB, 9, 9, 9, 9}, 0x10, 1600},
        {"length 10: the first 7 kept, the rest counted", bytesOf({0xFF, 0x0A, 0x64, 0xC8, 0x23, 0x21, 0x05, 0x01,
                                                                   0x11, 0x22, 0x33, 0x44}),
         0, 1, {10, 0x64, 0xC8, 0x23, 0x21, 0x05, 0x01}, 0x44, 1600},
        {"0xFF inside the body is a body byte", kReplyFFInBody + bytesOf({0x20}), 1, 0,
         {7, 0xFF, 0x39, 0, 0, 0, 1}, 0x20, 0x1FF},
        {"a failed check changes nothing else", bytesOf({0xFF, 0x07, 0x40, 0x66, 0x00, 0x60, 0x01, 0x0F, 0x30}), 0,
         1, {7, 0x40, 0x66, 0x00, 0x60, 0x01, 0x0F}, 0x30, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedAtEverySplit(
            parseStream, c.bytes,
            [&] {
                ready();
                // Mask 1 sends samples to channel 0 only. The failed reply ends in 0x0F, so a mask
                // still at 1 afterwards shows that its body was not applied.
                record.ChDisplayEnStatusFormMcu = 1;
                // A marker for slots the parser leaves alone: after the length 3 frame the last
                // four entries must still be 9.
                for (int32_t& v : record.ReplyBytes) v = 9;
                record.ClockConnectHardware = 200;
            },
            [&] {
                EXPECT_EQ(c.good, record.GoodReplies);
                EXPECT_EQ(c.bad, record.BadReplies);
                EXPECT_EQ(0, std::memcmp(c.replyBytes, record.ReplyBytes, sizeof c.replyBytes));
                EXPECT_EQ(c.firstSample, record.Ring[0][0]);
                // Exactly one sample: no byte of the frame was taken for data.
                EXPECT_EQ(1u, record.PointComData[0]);
                EXPECT_EQ(c.dip, record.DeviceDipNumber);
                EXPECT_EQ(1, record.ChDisplayEnStatusFormMcu);
                EXPECT_EQ(500, record.ClockConnectHardware);  // every reply byte feeds the watchdog
            });
    }
}

// The same six body bytes as kReplyCh3Mask0F pass with length 10 as with length 7, so neither the
// length byte nor the surplus bytes 0x11, 0x22 and 0x33 upset the check.
TEST_F(StreamParser, LongReplyWithAValidBodyIsApplied) {
    feedAtEverySplit(
        parseStream, bytesOf({0xFF, 0x0A, 0x40, 0x66, 0x00, 0x60, 0x00, 0x0F, 0x11, 0x22, 0x33, 0x44}),
        [&] { ready(); },
        [&] {
            EXPECT_EQ(1, record.GoodReplies);
            EXPECT_EQ(0x0F, record.ChDisplayEnStatusFormMcu);
            EXPECT_EQ(0x44, record.Ring[0][0]);  // from stream channel 3 the next is 0
        });
}

// The trigger position is the position of the sample that fires, less P. In the first case 151
// arrives at 5002, giving 4902; the later step from 100 to 200 crosses the level again but does
// not move it, as the trigger is already found. The follow position ends on the last stored
// sample, 5004, one before the receive position.
TEST_F(StreamParser, SoftwareTriggerSetsTheTriggerPositionPSamplesBack) {
    struct Case {
        const char* name;
        uint8_t edge, level;
        uint8_t timeBase;
        uint8_t found;
        Bytes samples;
        uint8_t expectFound;
        uint32_t triggerPos;
        uint32_t followPos;
    };
    // P = (50 - 0) x 1600 / 800 = 100; channel 0 starts at 5000.
    const Case cases[] = {
        {"rising at the third sample", 0xFF, 151, 20, 0, bytesOf({100, 150, 151, 100, 200}), 1, 5002 - 100, 5004},
        {"falling at the fourth sample", 0x00, 151, 20, 0, bytesOf({200, 160, 152, 151, 100}), 1, 5003 - 100, 5004},
        {"a found trigger waits for the display", 0xFF, 151, 20, 1, bytesOf({100, 200}), 1, 0, 5001},
        {"slow time bases follow nothing", 0xFF, 151, 32, 0, bytesOf({100, 200}), 0, 0, 0},
        {"first sample against the previous 0", 0xFF, 10, 20, 0, bytesOf({10, 20}), 1, 5000 - 100, 5001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedAtEverySplit(
            parseStream, c.samples,
            [&] {
                ready();
                record.ChDisplayEnStatusFormMcu = 0x01;
                record.TimeSizeAdj = c.timeBase;
                record.TriggerEnable[0] = 1;
                record.TriggerEdge[0] = c.edge;
                record.TriggerLevel[0] = c.level;
                // A value of 1 stands for a trigger not yet consumed: the step from 100 to 200
                // crosses 151, yet TriggerPos stays 0 while the follow position still advances.
                record.TriggerFound[0] = c.found;
                record.PointComData[0] = 5000;
            },
            [&] {
                EXPECT_EQ(c.expectFound, record.TriggerFound[0]);
                EXPECT_EQ(c.triggerPos, record.TriggerPos[0]);
                EXPECT_EQ(c.followPos, record.FollowPos[0]);
                // Samples are stored whatever the trigger or the time base does.
                EXPECT_EQ(5000u + c.samples.size(), record.PointComData[0]);
            });
    }
}

// The level is left unset because a digital channel tests only its bit. Code 5 is the fourth
// sample, at position 303, and P is again 100, so the trigger position is 203.
TEST_F(StreamParser, DigitalTriggerTestsOneBit) {
    feedAtEverySplit(
        parseStream, bytesOf({1, 2, 3, 5, 6}),  // code - 1: 0, 1, 2, 4, 5: bit 2 comes on at the 4th
        [&] {
            ready();
            record.ChDisplayEnStatusFormMcu = 0x02;
            record.StreamChannel = 0;
            record.TimeSizeAdj = 10;
            record.DigitalChannel[1] = 1;
            record.DigitalBit[1] = 2;
            record.TriggerEnable[1] = 1;
            record.TriggerEdge[1] = 1;
            record.PointComData[1] = 300;
        },
        [&] {
            EXPECT_EQ(1, record.TriggerFound[1]);
            EXPECT_EQ(303u - 100u, record.TriggerPos[1]);
        });
}

// Each case closes one condition of the storing gate. Dropped samples must not step the stream
// channel either, or the next stored sample would land on the wrong channel.
TEST_F(StreamParser, ClosedGateStoresNothingAndKeepsTheStreamChannel) {
    struct Case { const char* name; std::function<void(T_ssDrives_&)> close; };
    const Case cases[] = {
        {"acquisition stopped", [](T_ssDrives_& r) { r.RunFlags = 0; }},
        {"DTR pulse running", [](T_ssDrives_&) { startDtrPulse(); }},
        {"watchdog at 0", [](T_ssDrives_& r) { r.ClockConnectHardware = 0; }},
        {"settings cycle running", [](T_ssDrives_&) { resetRequestScheduler(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedAtEverySplit(
            parseStream, bytesOf({7, 8, 9}),
            [&] {
                ready();
                record.ChDisplayEnStatusFormMcu = 0xFF;
                record.StreamChannel = 2;
                record.PointComData[2] = 40;
                // Equal to the receive position, because stopped acquisition puts the receive
                // position on the follow position; any other value would change the 40 expected
                // below.
                record.FollowPos[2] = 40;
                // Must come last: ready() finishes the settings cycle, which would undo the case
                // that restarts it.
                c.close(record);
            },
            [&] {
                EXPECT_EQ(40u, record.PointComData[2]);
                // Channel 3 is where the first sample would have gone, stepping from 2 with a full
                // mask.
                EXPECT_EQ(0u, record.PointComData[3]);
                EXPECT_EQ(0, record.Ring[3][0]);
                EXPECT_EQ(2, record.StreamChannel);
                EXPECT_EQ(0u, record.ComDataCount);
            });
    }
}

// The move happens on the call itself, without a byte to parse, so an empty read is enough to
// bring 9000 back to 1234.
TEST_F(StreamParser, StoppedAcquisitionPutsTheReceivePositionOnTheFollowPosition) {
    ready();
    record.RunFlags = 0;
    record.StreamChannel = 4;
    record.PointComData[4] = 9000;
    record.FollowPos[4] = 1234;
    parseStream(nullptr, 0);
    EXPECT_EQ(1234u, record.PointComData[4]);
}

// The gate is judged again within one call. Replies are parsed even while it is closed; this one
// reloads the watchdog, so the sample behind it is stored, stepping from channel 3 to 0.
TEST_F(StreamParser, StatusReplyReopensAGateClosedByTheWatchdog) {
    ready();
    record.ClockConnectHardware = 0;
    const Bytes bytes = bytesOf({1}) + kReplyCh3Mask0F + bytesOf({2});
    parseStream(bytes.data(), bytes.size());
    EXPECT_EQ(2, record.Ring[0][0]);  // the sample before the reply was dropped
    EXPECT_EQ(1u, record.PointComData[0]);
}

// Received reply bytes reload the watchdog to 500, so the test lowers it by hand to imitate
// silence. Below 490, ageing abandons the unfinished frame, and the parser takes the next bytes as
// samples.
TEST_F(StreamParser, AgeingDropsAHalfReceivedReplyOfASilentLink) {
    ready();
    record.ChDisplayEnStatusFormMcu = 1;
    const Bytes start = bytesOf({0xFF, 0x07, 0x40});
    parseStream(start.data(), start.size());
    record.ClockConnectHardware = 490;
    ageSerialParsers();  // 490 is not below 490: the reply goes on
    const Bytes more = bytesOf({0x66});
    parseStream(more.data(), more.size());
    record.ClockConnectHardware = 489;
    ageSerialParsers();
    const Bytes rest = bytesOf({0x00, 0x60, 0x00, 0x0F});
    parseStream(rest.data(), rest.size());
    // An abandoned reply counts as neither good nor bad.
    EXPECT_EQ(0, record.GoodReplies);
    EXPECT_EQ(0, record.BadReplies);
    // Four, not five: had ageing at 490 already dropped the frame, 0x66 would have been stored as
    // a sample too.
    EXPECT_EQ(4u, record.PointComData[0]);  // the rest became samples
    EXPECT_EQ(0x0F, record.Ring[0][3]);
}
