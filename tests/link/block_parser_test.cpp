// Block family parser: data blocks written beyond the receive position and committed by
// their checksum, the trigger candidate, status replies and the frame timer. Blocks are
// written out by hand: S = 0x104 + H0 + H1 + H2 + H3 + the samples, sent as S AND 0x7F7F.

#include <gtest/gtest.h>

#include <algorithm>

#include "receive_parser.h"
#include "record_fixture.h"
#include "request_scheduler.h"

using namespace zelk;
using testing_support::Bytes;
using testing_support::bytesOf;
using testing_support::operator+;
using testing_support::RecordTest;

namespace {

// Two channels, N = 3: channel 0 gets 10, 30, 50 and channel 1 20, 40, 60.
// S = 0x104 + 5 + 210 = 0x1DB -> 0x015B.
const Bytes kTwoChannelBlock =
    bytesOf({0xFF, 0x05, 0x00, 0x02, 0x03, 0x00, 0x0A, 0x14, 0x1E, 0x28, 0x32, 0x3C, 0x5B, 0x01});
// One channel, N = 6, rising through 151 at its second sample. S = 0x104 + 7 + 1110 = 0x561.
const Bytes kTriggeringBlock =
    bytesOf({0xFF, 0x05, 0x00, 0x01, 0x06, 0x00, 0x0A, 0xC8, 0xD2, 0xDC, 0xE6, 0xF0, 0x61, 0x05});
// One channel, N = 6, all 100. S = 0x104 + 7 + 600 = 0x363.
const Bytes kFlatBlock =
    bytesOf({0xFF, 0x05, 0x00, 0x01, 0x06, 0x00, 0x64, 0x64, 0x64, 0x64, 0x64, 0x64, 0x63, 0x03});

// Starts each test from a record in acquisition mode 2 and feeds parseBlock hand-made bytes. Many
// cases go through feedAtEverySplit, with one callback that prepares the record and one that
// checks it, because the place where the input is cut must not alter the outcome. Tests that
// change the record in mid-block, or need an exact byte position, call parseBlock themselves.
class BlockParser : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        // Set after the base set-up, so that nothing done there to the record can replace the
        // mode.
        record.AcqMode = 2;
    }
    // A receive position is the index of the last sample already held, so from 100 the next sample
    // of channel 0 goes to ring index 101, and from 200 that of channel 1 to 201. The two bases
    // differ so that a mix-up of the channels shows.
    void ready() {
        finishSettingsCycle();
        record.ChDisplayEnStatusFormMcu = 0x03;
        record.PointComData[0] = 100;
        record.PointComData[1] = 200;
    }
    // A screen of 4 samples puts P at 0: the candidate is the triggering sample itself.
    void readyForTrigger() {
        finishSettingsCycle();
        record.ChDisplayEnStatusFormMcu = 0x01;
        record.PointComData[0] = 1000;
        // P is 50 x 4 / 800, which integer division makes 0. The same 4 is the number of samples
        // that must have arrived after the candidate before it counts.
        record.DipNumber[0] = 4;
        record.TimeSizeAdj = 20;
        record.TriggerEnable[0] = 1;
    }
};

}  // namespace

// The samples alternate between the channels in the mask. The commit moves each position by N = 3,
// from 100 to 103 and from 200 to 203, while ComDataCount counts all six samples of the block.
TEST_F(BlockParser, ValidBlockMovesTheReceivePositionsOntoItsLastSamples) {
    feedAtEverySplit(
        parseBlock, kTwoChannelBlock, [&] { ready(); },
        [&] {
            const uint8_t ch0[3] = {10, 30, 50}, ch1[3] = {20, 40, 60};
            EXPECT_EQ(0, std::memcmp(ch0, &record.Ring[0][101], 3));
            EXPECT_EQ(0, std::memcmp(ch1, &record.Ring[1][201], 3));
            EXPECT_EQ(103u, record.PointComData[0]);
            EXPECT_EQ(203u, record.PointComData[1]);
            EXPECT_EQ(0u, record.FollowPos[0]);  // time base 32: nothing follows
            const int32_t header[4] = {0, 2, 3, 0};
            EXPECT_EQ(0, std::memcmp(header, record.BlockHeader, sizeof header));
            EXPECT_EQ(1, record.GoodBlocks);
            EXPECT_EQ(0, record.PendingBlocks);
            EXPECT_EQ(0, blocksSinceValid());
            EXPECT_EQ(6u, record.ComDataCount);
        });
}

TEST_F(BlockParser, FastTimeBaseAlsoMovesTheFollowPositions) {
    feedAtEverySplit(
        parseBlock, kTwoChannelBlock,
        [&] {
            ready();
            // One step below the time base of 32, at which nothing follows, the commit has to
            // carry the follow positions along to 103 and 203.
            record.TimeSizeAdj = 31;
        },
        [&] {
            EXPECT_EQ(103u, record.FollowPos[0]);
            EXPECT_EQ(203u, record.FollowPos[1]);
        });
}

TEST_F(BlockParser, BadChecksumMovesNothingAndIsCounted) {
    Bytes bad = kTwoChannelBlock;
    // Byte 12 is the low checksum byte, here one more than the 0x5B the samples add up to. The
    // samples have gone into the ring by then, but since no position moves they stay beyond the
    // received data.
    bad[12] = 0x5C;
    feedAtEverySplit(
        parseBlock, bad, [&] { ready(); },
        [&] {
            EXPECT_EQ(100u, record.PointComData[0]);
            EXPECT_EQ(200u, record.PointComData[1]);
            EXPECT_EQ(0, record.GoodBlocks);
            EXPECT_EQ(1, record.PendingBlocks);  // begun, never validated
            EXPECT_EQ(2, blocksSinceValid());    // begun, and failed
        });
}

TEST_F(BlockParser, ValidBlockWhileStoppedCountsButMovesNothing) {
    ready();
    record.FollowPos[0] = 100;
    // Six header bytes and three samples: the block was counted as begun before the stop, so
    // PendingBlocks is already 1 when the rest arrives.
    const size_t half = 9;
    parseBlock(kTwoChannelBlock.data(), half);
    record.RunFlags = 0;  // stopped while the block arrives
    parseBlock(kTwoChannelBlock.data() + half, kTwoChannelBlock.size() - half);
    EXPECT_EQ(1, record.GoodBlocks);
    EXPECT_EQ(1, record.PendingBlocks);  // only a live acquisition takes it back
    EXPECT_EQ(100u, record.PointComData[0]);
    EXPECT_EQ(200u, record.PointComData[1]);
}

// Here the run flag is down before the header arrives, so the block is not even counted as begun
// and no sample reaches the ring. In the test above, only the commit is held back.
TEST_F(BlockParser, BlockBegunWhileStoppedIsNotReceived) {
    feedAtEverySplit(
        parseBlock, kTwoChannelBlock,
        [&] {
            ready();
            record.RunFlags = 0;
            record.FollowPos[0] = 100;
        },
        [&] {
            EXPECT_EQ(0, record.GoodBlocks);
            EXPECT_EQ(0, record.PendingBlocks);
            EXPECT_EQ(0, record.Ring[0][101]);
        });
}

// A closed gate differs from a stop in its bookkeeping: the valid block still takes back its
// pending count. Only the move of the receive position is withheld.
TEST_F(BlockParser, ClosedGateValidatesWithoutMoving) {
    feedAtEverySplit(
        parseBlock, kTwoChannelBlock,
        [&] {
            ready();
            startDtrPulse();
        },
        [&] {
            EXPECT_EQ(1, record.GoodBlocks);
            EXPECT_EQ(0, record.PendingBlocks);
            EXPECT_EQ(100u, record.PointComData[0]);
        });
}

// The sample count travels as two 7-bit halves, low half first: 0x40 and 0x0C make 64 + 12 x 128 =
// 1600, the largest accepted, and 0x41 makes it 1601. PendingBlocks is 1 in all three cases, so a
// header counts as begun even when its limits then get it dropped.
TEST_F(BlockParser, HeaderBeyondTheLimitsIsDropped) {
    struct Case { const char* name; Bytes header; bool accepted; };
    const Case cases[] = {
        {"9 channels", bytesOf({0xFF, 0x05, 0x00, 0x09, 0x01, 0x00}), false},
        {"N = 1601", bytesOf({0xFF, 0x05, 0x00, 0x01, 0x41, 0x0C}), false},
        {"8 channels of 1600", bytesOf({0xFF, 0x05, 0x00, 0x08, 0x40, 0x0C}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        // An accepted header leaves the parser waiting for samples, and it would take the next
        // case's bytes for them. The reset and the cleared cells let the cases stand in any order.
        resetReceiveParser();
        record.PendingBlocks = 0;
        record.Ring[0][101] = 0;
        const Bytes samples = bytesOf({0x21, 0x22, 0x23});
        parseBlock(c.header.data(), c.header.size());
        parseBlock(samples.data(), samples.size());
        EXPECT_EQ(1, record.PendingBlocks);
        EXPECT_EQ(c.accepted ? 0x21 : 0, record.Ring[0][101]);
    }
}

TEST_F(BlockParser, LargestBlockIsReceived) {
    // One channel of 1600 samples of 1: S = 0x104 + 0x4D + 1600 = 0x791.
    Bytes block = bytesOf({0xFF, 0x05, 0x00, 0x01, 0x40, 0x0C});
    block.insert(block.end(), 1600, 0x01);
    // 0x791 AND 0x7F7F is 0x0711, sent low byte first. The mask clears the top bit of both bytes,
    // so a checksum byte can never be 0xFF and pass for a frame start.
    block.push_back(0x11);
    block.push_back(0x07);
    ready();
    record.ChDisplayEnStatusFormMcu = 0x01;
    parseBlock(block.data(), block.size());
    EXPECT_EQ(1, record.GoodBlocks);
    EXPECT_EQ(1700u, record.PointComData[0]);
}

// The first eight bytes are a header and two samples; the 0xFF after them has to open a new frame
// instead of being stored. Both headers add to PendingBlocks and the single commit takes one back,
// which leaves 1. The new block writes from 101 again, so the position ends at 103.
TEST_F(BlockParser, FrameStartInsideABlockAbandonsIt) {
    const Bytes bytes = Bytes(kTwoChannelBlock.begin(), kTwoChannelBlock.begin() + 8) + kTwoChannelBlock;
    feedAtEverySplit(
        parseBlock, bytes, [&] { ready(); },
        [&] {
            EXPECT_EQ(1, record.GoodBlocks);
            EXPECT_EQ(1, record.PendingBlocks);
            EXPECT_EQ(103u, record.PointComData[0]);
        });
}

TEST_F(BlockParser, MaskChangedUnderABlockLeavesTheStreamChannelOffItsCycle) {
    // After channel 0's first sample the stream channel is 1; the mask then becomes
    // channels 2 and 3. Channel 1 still takes the next sample, then the stream goes round
    // 2, 3 from their cursors, which this block never set (0).
    const Bytes head(kTwoChannelBlock.begin(), kTwoChannelBlock.begin() + 7);
    const Bytes rest(kTwoChannelBlock.begin() + 7, kTwoChannelBlock.end());
    // The rest arrives in one call, then byte by byte, because the stream channel must carry over
    // between calls as well as within one. The mask has to change after exactly seven bytes, so
    // the split is fixed here.
    for (size_t piece : {rest.size(), size_t(1)}) {
        SCOPED_TRACE(piece);
        ready();
        resetReceiveParser();
        record.GoodBlocks = 0;
        record.PointComData[2] = record.PointComData[3] = 0;
        record.Ring[0][101] = record.Ring[1][201] = 0;
        for (int c : {2, 3}) record.Ring[c][0] = record.Ring[c][1] = 0;
        parseBlock(head.data(), head.size());
        record.ChDisplayEnStatusFormMcu = 0x0C;
        for (size_t at = 0; at < rest.size(); at += piece) parseBlock(rest.data() + at, std::min(piece, rest.size() - at));
        EXPECT_EQ(0x0A, record.Ring[0][101]);
        EXPECT_EQ(0x14, record.Ring[1][201]);
        EXPECT_EQ(0x1E, record.Ring[2][0]);
        EXPECT_EQ(0x28, record.Ring[3][0]);
        EXPECT_EQ(0x32, record.Ring[2][1]);
        EXPECT_EQ(0x3C, record.Ring[3][1]);
        EXPECT_EQ(1, record.GoodBlocks);
        EXPECT_EQ(1u, record.PointComData[2]);  // the channels of the mask now in force
        EXPECT_EQ(1u, record.PointComData[3]);
        // Channel 0 did receive a sample at 101, but the commit goes by the mask at the end of the
        // block, so its position stays.
        EXPECT_EQ(100u, record.PointComData[0]);
    }
}

TEST_F(BlockParser, TriggerCandidateBecomesTheTriggeredEnd) {
    feedAtEverySplit(
        parseBlock, kTriggeringBlock, [&] { readyForTrigger(); },
        [&] {
            // Fired at the second sample, position 1002; a screen (4) has arrived after it.
            EXPECT_EQ(1006u, record.PointComData[0]);
            // The end is the candidate plus one screen, 1002 + 4, which here equals the receive
            // position. The next test tells the two apart.
            EXPECT_EQ(1006u, record.TriggeredEnd[0]);
        });
}

TEST_F(BlockParser, CandidateWaitsForAWholeScreen) {
    readyForTrigger();
    record.DipNumber[0] = 8;  // P = 50 x 8 / 800 = 0 still
    parseBlock(kTriggeringBlock.data(), kTriggeringBlock.size());
    EXPECT_EQ(0u, record.TriggeredEnd[0]);  // 1006 - 1002 is below 8
    // No sample of this block passes 151, so it brings no candidate of its own. It moves the
    // position to 10 past the old one, enough for a screen of 8, and the end becomes 1010 rather
    // than the newest sample, 1012.
    parseBlock(kFlatBlock.data(), kFlatBlock.size());
    EXPECT_EQ(1012u, record.PointComData[0]);
    EXPECT_EQ(1002u + 8u, record.TriggeredEnd[0]);
}

// The cut block fires at 1002 but commits nothing, so the flat block is written over the same
// places, 1001 to 1006. Had the candidate survived the second header, 1006 - 1002 = 4 would have
// filled the screen and marked samples as triggered that never cross the level.
TEST_F(BlockParser, TwoHeadersWithoutAValidBlockDropTheCandidate) {
    const Bytes interrupted = Bytes(kTriggeringBlock.begin(), kTriggeringBlock.begin() + 8);  // fires, then cut
    feedAtEverySplit(
        parseBlock, interrupted + kFlatBlock, [&] { readyForTrigger(); },
        [&] {
            EXPECT_EQ(1006u, record.PointComData[0]);
            EXPECT_EQ(0u, record.TriggeredEnd[0]);
            EXPECT_EQ(1, record.GoodBlocks);
        });
}

TEST_F(BlockParser, TriggerNeedsTheDeviceNotToReportOne) {
    feedAtEverySplit(
        parseBlock, kTriggeringBlock,
        [&] {
            readyForTrigger();
            // Bit 0 alone let this same block fire in the tests above; bit 1 beside it must
            // suppress the candidate.
            record.TriggerEnable[0] = 3;  // bit 1: the device reported a trigger itself
        },
        [&] { EXPECT_EQ(0u, record.TriggeredEnd[0]); });
}

TEST_F(BlockParser, StatusReplyIsParsedWithoutTouchingTheStreamChannel) {
    // Device trigger, stream channel 1, level scale 5, mask 0x03.
    const Bytes reply = bytesOf({0xFF, 0x07, 0x40, 0xCE, 0x23, 0x21, 0x05, 0x03});
    feedAtEverySplit(
        parseBlock, reply,
        [&] {
            ready();
            // These presets differ from what the reply carries or causes, so each check shows
            // whether a field was written: the counter goes to 500 and the mask to 3, while stream
            // channel 6 must outlast the reply's 1.
            record.ClockConnectHardware = 100;
            record.StreamChannel = 6;
            record.ChDisplayEnStatusFormMcu = 0;
        },
        [&] {
            EXPECT_EQ(1, record.GoodReplies);
            EXPECT_EQ(5, record.LevelScaleMask);
            EXPECT_EQ(3, record.ChDisplayEnStatusFormMcu);
            EXPECT_EQ(2, record.TriggerEnable[0]);
            EXPECT_EQ(500, record.ClockConnectHardware);
            EXPECT_EQ(6, record.StreamChannel);  // the block family's blocks set it themselves
        });
}

TEST_F(BlockParser, FrameTimerSendsAStalledBlockBackToHunting) {
    struct Case { int ticks; int goodBlocks; };
    // Seven bytes stop the block after its first sample. After 50 ticks the rest still completes
    // it; the 51st drops it, and the remaining bytes hold no 0xFF that could open another frame,
    // so nothing is counted.
    const Case cases[] = {{50, 1}, {51, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        ready();
        resetReceiveParser();
        record.GoodBlocks = 0;
        parseBlock(kTwoChannelBlock.data(), 7);
        for (int i = 0; i < c.ticks; ++i) ageSerialParsers();
        parseBlock(kTwoChannelBlock.data() + 7, kTwoChannelBlock.size() - 7);
        EXPECT_EQ(c.goodBlocks, record.GoodBlocks);
    }
}

TEST_F(BlockParser, SilentLinkDropsAHalfReceivedStatusReply) {
    ready();
    const Bytes reply = bytesOf({0xFF, 0x07, 0x40, 0xCE, 0x23, 0x21, 0x05, 0x03});
    parseBlock(reply.data(), 4);
    // With the counter here, 11 below the 500 a good reply sets, a single tick is enough to drop
    // the half reply. The four bytes that follow hold no 0xFF, so they are skipped without
    // counting as either a good or a bad reply.
    record.ClockConnectHardware = 489;
    ageSerialParsers();
    parseBlock(reply.data() + 4, reply.size() - 4);
    EXPECT_EQ(0, record.GoodReplies);
    EXPECT_EQ(0, record.BadReplies);
}
