// The serial request of the stream and block families: its bytes, the settings cycle, the
// pacing of requests and their bytes, the DTR pulse and the special data, on the virtual
// clock with an in-memory port. Frames are worked out by hand: x = XOR of bytes 1..9 with
// byte 8's high nibble 0, nibble = (x >> 4) XOR (x AND 15) into byte 8's high nibble.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "link/zelk_connect_c.h"
#include "receive_parser.h"
#include "request_scheduler.h"
#include "serial_port_fixture.h"

using namespace zelk;
using testing_support::RecordTest;
using testing_support::SerialPortTest;

namespace {

using Frame = std::array<uint8_t, 10>;

Frame frameOf(const T_ssDrives_& r) {
    Frame f;
    std::memcpy(f.data(), r.RequestFrame, f.size());
    return f;
}

struct Request {
    uint32_t firstTick, lastTick;
    Frame bytes;
};

class SerialTick : public SerialPortTest {
protected:
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock.advance(30);
            serialTick(model52A);
        }
    }
    // Every ten bytes written form one request (no special data in these cases).
    std::vector<Request> requests() const {
        std::vector<Request> out;
        for (size_t i = 0; i + 10 <= written.size(); i += 10) {
            Request r{written[i].tick, written[i + 9].tick, {}};
            for (size_t k = 0; k < 10; ++k) r.bytes[k] = written[i + k].byte;
            out.push_back(r);
        }
        return out;
    }
    // The first tick on the 30 ms grid at least ms after a byte sent at tick t.
    static uint32_t quantised(uint32_t ms) { return (ms + 29) / 30 * 30; }

    bool model52A = false;
};

}  // namespace

TEST_F(RecordTest, SerialRequestBytesEqualHandWorkedFrames) {
    // Initial record, first build: the cycle sends channel 0's settings.
    // W = P 100 (0x64) | edge bit 14 = 0x4064; mask = channels 0 and 1.
    record.AcqMode = 1;
    buildSerialRequest(record, false);
    EXPECT_EQ((Frame{0xFF, 0x09, 0x20, 0x64, 0x40, 0x97, 0x64, 0x7D, 0x80, 0x03}), frameOf(record));

    // Block family, time base 40 sent as 38 | 0x40, trigger on channel 3 falling, enabled,
    // P = 400 x 1600 / 800 = 800: W = 0x320 | 3 << 11 | 1 << 15 = 0x9B20. Cycle over,
    // channel 3 selected: height 0x105 sends 0x05, offset 0xC8, mask = channels 0 and 3.
    finishSettingsCycle();
    record.AcqMode = 2;
    record.TimeSizeAdj = 40;
    record.TriggerChannel = 3;
    record.TriggerEdge[3] = 0;
    record.TriggerEnable[3] = 1;
    record.TriggerLevel[3] = 0x10;
    record.TriggerX = 400;
    record.CurrentChannel = 3;
    record.HeightExtent[3] = 0x105;
    record.ChannelOffset[3] = 0xC8;
    record.ChannelShown[1] = 0;
    record.ChannelShown[3] = 1;
    buildSerialRequest(record, false);
    EXPECT_EQ((Frame{0xFF, 0x09, 0x66, 0x20, 0x9B, 0x10, 0x05, 0xC8, 0x33, 0x09}), frameOf(record));
}

TEST_F(RecordTest, TriggerLevelByteWaitsWhileTheAutomaticLevelIsPending) {
    finishSettingsCycle();
    buildSerialRequest(record, false);
    ASSERT_EQ(0x97, record.RequestFrame[5]);
    record.AutoLevelPending = 1;
    record.TriggerLevel[0] = 0x32;
    buildSerialRequest(record, false);
    EXPECT_EQ(0x97, record.RequestFrame[5]);
    record.AutoLevelPending = 0;
    buildSerialRequest(record, false);
    EXPECT_EQ(0x32, record.RequestFrame[5]);
}

TEST_F(RecordTest, SettingsCycleVisitsTheChannelsEveryFourthRequestFourTimesOver) {
    struct Case {
        const char* name;
        int32_t channelCount;
        std::vector<int> shown;
        std::vector<int> pass;  // channels one pass visits, in order
    };
    const Case cases[] = {
        {"channel 0 shown: every channel in turn", 8, {0}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"lowest shown channel 2: steps of 3", 8, {2, 5}, {0, 3, 6, 1, 4, 7, 2, 5}},
        {"four channels", 4, {0, 1}, {0, 1, 2, 3}},
        {"none shown: channel 0 once per pass", 3, {}, {0}},
        {"lowest shown is the last of two: steps of 2", 2, {1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRequestScheduler();
        record.ChannelCount = c.channelCount;
        record.CurrentChannel = c.channelCount - 1;
        for (int ch = 0; ch < 9; ++ch) {
            record.ChannelShown[ch] = 0;
            record.HeightExtent[ch] = 10 + ch;
            record.ChannelOffset[ch] = 40 + ch;
        }
        for (int ch : c.shown) record.ChannelShown[ch] = -1;

        std::vector<int> sent;  // the settings channel of every request built
        const size_t cycleBuilds = 4 * c.pass.size() * 4 - 3;
        for (size_t i = 0; i < cycleBuilds + 2; ++i) {
            ASSERT_EQ(i >= cycleBuilds, settingsCycleFinished()) << "build " << i;
            buildSerialRequest(record, false);
            const int ch = record.RequestFrame[8] & 7;
            ASSERT_EQ(10 + ch, record.RequestFrame[6]);
            ASSERT_EQ(40 + ch, record.RequestFrame[7]);
            sent.push_back(ch);
        }
        for (size_t i = 0; i < cycleBuilds; ++i)
            ASSERT_EQ(c.pass[(i / 4) % c.pass.size()], sent[i]) << "build " << i;
        // Then the selected channel's settings go into every request.
        EXPECT_EQ(c.channelCount - 1, sent[cycleBuilds]);
        EXPECT_EQ(c.channelCount - 1, sent[cycleBuilds + 1]);
    }
}

TEST_F(RecordTest, SelectedChannelOutsideTheCountKeepsTheLastSettings) {
    finishSettingsCycle();
    record.CurrentChannel = 2;
    buildSerialRequest(record, false);
    ASSERT_EQ(2, record.RequestFrame[8] & 7);
    for (int32_t bad : {3, 8, -1, 1 << 30}) {
        record.ChannelCount = 3;
        record.CurrentChannel = bad;
        buildSerialRequest(record, false);
        EXPECT_EQ(2, record.RequestFrame[8] & 7) << bad;
    }
}

TEST_F(RecordTest, LoneChannelOnThe52AGetsAPartnerAtFastTimeBases) {
    struct Case { const char* name; bool model52A; uint8_t timeBase; std::vector<int> shown; uint8_t mask; };
    const Case cases[] = {
        {"channel 0 alone becomes 0 and 1", true, 26, {0}, 0x03},
        {"channel 2 alone gets channel 0", true, 30, {2}, 0x05},
        {"channel 7 alone, time base capped at 38", true, 50, {7}, 0x81},
        {"below 26 nothing is added", true, 25, {0}, 0x01},
        {"another model", false, 30, {0}, 0x01},
        {"two channels stay", true, 30, {1, 2}, 0x06},
        {"none shown stays none", true, 30, {}, 0x00},
    };
    finishSettingsCycle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record.TimeSizeAdj = c.timeBase;
        for (int ch = 0; ch < 9; ++ch) record.ChannelShown[ch] = 0;
        for (int ch : c.shown) record.ChannelShown[ch] = 1;
        buildSerialRequest(record, c.model52A);
        EXPECT_EQ(c.mask, record.RequestFrame[9]);
    }
}

TEST_F(SerialTick, RequestGoesOutOneBytePerTickAfterAPurge) {
    tick(10);
    const auto reqs = requests();
    ASSERT_EQ(1u, reqs.size());
    EXPECT_EQ((Frame{0xFF, 0x09, 0x20, 0x64, 0x40, 0x97, 0x64, 0x7D, 0x80, 0x03}), reqs[0].bytes);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(1030u + 30u * i, written[i].tick);
        EXPECT_EQ(i + 1, written[i].call);
    }
    EXPECT_EQ(10, line->purges());
    EXPECT_EQ(500 - 10, record.ClockConnectHardware);
}

TEST_F(SerialTick, IntervalIs400MsDuringTheFirst500Ticks) {
    tick(500);
    const auto reqs = requests();
    ASSERT_GT(reqs.size(), 15u);
    for (size_t k = 1; k < reqs.size(); ++k) {
        EXPECT_EQ(reqs[k - 1].lastTick + quantised(400), reqs[k].firstTick) << "request " << k;
        EXPECT_EQ(reqs[k].firstTick + 270, reqs[k].lastTick);
    }
}

TEST_F(SerialTick, SteadySettingsStretchTheIntervalTo3sAndAChangePutsItBackTo300ms) {
    tick(600);
    const size_t before = requests().size();
    record.TriggerLevel[0] = 100;  // byte 5 and the check nibble change
    tick(4500);
    auto reqs = requests();
    size_t changed = before;
    while (changed < reqs.size() && reqs[changed].bytes[5] != 100) ++changed;
    ASSERT_LT(changed + 60, reqs.size());
    uint32_t interval = 300;
    for (size_t k = changed; k + 1 < changed + 60; ++k) {
        EXPECT_EQ(reqs[k].lastTick + quantised(interval), reqs[k + 1].firstTick) << interval;
        if (interval < 3000) interval += 50;
    }

    // Change again right after a request has gone out whole.
    const size_t done = reqs.size();
    while (requests().size() == done) tick();
    const size_t second = requests().size();
    record.TriggerLevel[0] = 120;
    tick(200);
    reqs = requests();
    ASSERT_LT(second + 2, reqs.size());
    ASSERT_EQ(120, reqs[second].bytes[5]);
    EXPECT_EQ(reqs[second].lastTick + quantised(300), reqs[second + 1].firstTick);
    EXPECT_EQ(reqs[second + 1].lastTick + quantised(350), reqs[second + 2].firstTick);
}

TEST_F(SerialTick, DtrGoesHighOnTheNextTickAndLow2sAfterTheLastChange) {
    tick(700);
    ASSERT_FALSE(line->dtr());
    // Wait for a request to finish, then change the trigger level.
    const size_t before = requests().size();
    while (requests().size() == before) tick();
    const uint32_t lastByte = requests().back().lastTick;
    ASSERT_EQ(lastByte, clock.now());
    record.TriggerLevel[0] = 100;
    tick(200);
    // The tick after: the changed frame is built and the pulse starts; the line rises a
    // tick later. The frame starts 300 ms after the last byte; its last changed byte
    // (position 8) goes out 240 ms into it and extends the pulse for the last time.
    const uint32_t start = lastByte + 300;
    const auto changes = dtrChangesFrom(lastByte);
    ASSERT_EQ(2u, changes.size());
    EXPECT_EQ(lastByte + 60, changes[0].tick);
    EXPECT_TRUE(changes[0].high);
    EXPECT_EQ(start + quantised(240 + 2000), changes[1].tick);
    EXPECT_FALSE(changes[1].high);
    EXPECT_EQ(start, requests()[before + 1].firstTick);
}

TEST_F(SerialTick, DtrPulseIsExtendedByEveryStart) {
    auto step = [&] {
        clock.advance(30);
        dtrPulseStep(zelk::g_serial.port.get(), clock.now());
    };
    startDtrPulse();  // at 1000
    step();
    EXPECT_TRUE(line->dtr());
    clock.advance(970);
    startDtrPulse();  // at 2000
    for (int i = 0; i < 200; ++i) step();
    const auto changes = line->dtrChanges();
    ASSERT_EQ(2u, changes.size());
    EXPECT_EQ(1030u, changes[0].tick);
    EXPECT_EQ(2000u + quantised(2000), changes[1].tick);
    EXPECT_FALSE(dtrPulseRunning());
}

TEST_F(SerialTick, UnreadablePortSendsNothingAndLeavesDtr) {
    startDtrPulse();
    line->setStatusReadable(false);
    tick(40);
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(line->dtrChanges().empty());
    EXPECT_TRUE(dtrPulseRunning());
    line->setStatusReadable(true);
    tick();
    EXPECT_EQ(1u, written.size());
    EXPECT_TRUE(line->dtr());
}

TEST_F(SerialTick, QueuedOutputHoldsTheNextByteBack) {
    tick(3);
    ASSERT_EQ(3u, written.size());
    line->setOutputQueued(1);
    tick(5);
    EXPECT_EQ(3u, written.size());
    line->setOutputQueued(0);
    tick(7);
    ASSERT_EQ(10u, written.size());
    EXPECT_EQ((Frame{0xFF, 0x09, 0x20, 0x64, 0x40, 0x97, 0x64, 0x7D, 0x80, 0x03}), requests()[0].bytes);
}

TEST_F(SerialTick, NoFamilyNoTraffic) {
    record.AcqMode = 0;
    tick(30);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(470, record.ClockConnectHardware);
}

TEST_F(SerialTick, SpecialDataGoesOutOnlyBetweenRequests) {
    tick(4);  // four bytes of the first request are out
    const uint8_t special[3] = {0xA1, 0xB2, 0xC3};
    CZelkConnectCApp app;
    ASSERT_EQ(1, app.SetSendSpecialDataC(special, 3, 0));
    EXPECT_EQ(0, app.SetSendSpecialDataC(special, 3, 0));  // still pending
    tick(9);
    ASSERT_EQ(13u, written.size());
    EXPECT_EQ((Frame{0xFF, 0x09, 0x20, 0x64, 0x40, 0x97, 0x64, 0x7D, 0x80, 0x03}), requests()[0].bytes);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(special[i], written[10 + i].byte);
        EXPECT_EQ(written[9].tick + 30 * (i + 1), written[10 + i].tick);  // one per tick
    }
    EXPECT_EQ(1, app.SetSendSpecialDataC(special, 3, 0));  // sent: the buffer is free
}

TEST_F(SerialTick, SpecialDataWaitsWhileARequestIsDueAndBlocksTheNextBuild) {
    tick(400);  // the interval is 400 ms and nothing changes any more
    const size_t before = written.size();
    // Queue right after a request: bytes go out until the next request is due and the
    // next frame of the data begins, then the request (built before the data was queued)
    // goes out whole, then the rest.
    while (written.size() % 10 != 0 || written.size() == before) tick();
    std::vector<uint8_t> special(20);  // four frames of five bytes
    for (size_t i = 0; i < special.size(); ++i) special[i] = i % 5 == 0 ? 0xFF : uint8_t(0x40 + i);
    const Frame last = requests().back().bytes;
    record.TriggerLevel[0] = 0x22;  // not built while the data is pending
    ASSERT_EQ(1, setSendSpecialData(special.data(), int32_t(special.size()), 0));
    const size_t first = written.size();
    tick(60);
    ASSERT_LE(first + 40, written.size());
    std::vector<uint8_t> seen;
    for (size_t i = first; i < first + 30; ++i) seen.push_back(written[i].byte);
    // 400 ms after the request's last byte, 13 bytes of special data are out: the request
    // waits for the fourth frame, which begins at byte 15.
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < 15; ++i) expected.push_back(special[i]);
    for (uint8_t b : last) expected.push_back(b);
    for (size_t i = 15; i < special.size(); ++i) expected.push_back(special[i]);
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(0xFF, written[first + 30].byte);  // built again once the data has gone
    EXPECT_EQ(0x22, written[first + 35].byte);
}

TEST_F(SerialTick, SpecialDataAllAtOnceAndWithADtrPulse) {
    tick(300);  // cycle over and its last pulse ended
    const size_t done = requests().size();
    while (requests().size() == done) tick();
    ASSERT_FALSE(line->dtr());
    const size_t before = written.size();
    const uint8_t special[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(1, setSendSpecialData(special, 5, 3));
    tick();
    ASSERT_EQ(before + 5, written.size());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(special[i], written[before + i].byte);
        EXPECT_EQ(written[before].call, written[before + i].call);  // one write call
    }
    EXPECT_TRUE(dtrPulseRunning());
    EXPECT_FALSE(line->dtr());
    tick();
    EXPECT_TRUE(line->dtr());
}

TEST_F(RecordTest, SpecialDataBeyondTheBufferIsRefused) {
    std::vector<uint8_t> bytes(300, 7);
    EXPECT_EQ(0, setSendSpecialData(bytes.data(), 257, 0));
    EXPECT_EQ(0, setSendSpecialData(bytes.data(), 0, 0));
    EXPECT_EQ(0, setSendSpecialData(bytes.data(), -1, 0));
    EXPECT_EQ(0, setSendSpecialData(nullptr, 4, 0));
    EXPECT_EQ(1, setSendSpecialData(bytes.data(), 256, 0));
}

TEST_F(SerialTick, ReadTakesWhatThePortHoldsUntilItIsEmptyAtMost64KiB) {
    // The port hands its queue over 4,095 bytes at a time, as a tty's line discipline does.
    line->setReadLimit(4095);
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i % 251);
    line->deviceWrite(bytes);
    std::lock_guard lock(zelk::g_serial.mutex);
    platform::SerialPort* port = zelk::g_serial.port.get();
    const std::span<const uint8_t> first = readSerialInput(port);
    ASSERT_EQ(65536u, first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin()));
    const std::span<const uint8_t> rest = readSerialInput(port);
    ASSERT_EQ(70000u - 65536u, rest.size());
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), bytes.begin() + 65536));
    EXPECT_TRUE(readSerialInput(port).empty());
    EXPECT_TRUE(readSerialInput(nullptr).empty());
}

TEST_F(SerialTick, OneTickParsesAllThatAFullLineCarriedMeanwhile) {
    tick(600);  // cycle over, no pulse running
    ASSERT_FALSE(dtrPulseRunning());
    // 6,000 bytes, what 2,000,000 bit/s carries in 30 ms, handed over 4,095 at a time: a
    // status reply (D = 1600, stream channel 3, mask 0x0F), then 1,498 samples of each of
    // channels 0 to 3 in turn.
    line->setReadLimit(4095);
    std::vector<uint8_t> bytes = {0xFF, 0x07, 0x40, 0x66, 0x00, 0x60, 0x00, 0x0F};
    for (int i = 0; i < 4 * 1498; ++i) bytes.push_back(uint8_t(1 + i % 4));
    ASSERT_EQ(6000u, bytes.size());
    line->deviceWrite(bytes);
    tick();
    EXPECT_EQ(1, record.GoodReplies);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(1498u, record.PointComData[c]) << c;
        EXPECT_EQ(1 + c, record.Ring[c][1497]) << c;
    }
    std::lock_guard lock(zelk::g_serial.mutex);
    EXPECT_EQ(0u, zelk::g_serial.port->status()->inQueue);
}

TEST_F(SerialTick, InputThePortLostIsCountedAcrossTicksAndReopens) {
    line->addLineErrors(3, 1);
    tick();
    EXPECT_EQ(3u, record.LinkInfo.InputOverruns);
    EXPECT_EQ(1u, record.LinkInfo.InputFramingErrors);
    tick();
    EXPECT_EQ(3u, record.LinkInfo.InputOverruns);
    // A reopened port counts from its open; the record goes on adding.
    zelk::closeSerialPort();
    {
        std::lock_guard lock(zelk::g_serial.mutex);
        zelk::g_serial.port = platform::openComPort(3);
    }
    line->addLineErrors(40, 0);
    tick();
    EXPECT_EQ(43u, record.LinkInfo.InputOverruns);
    EXPECT_EQ(1u, record.LinkInfo.InputFramingErrors);
}

TEST_F(SerialTick, StreamFamilyTickParsesTheDevicesBytes) {
    tick(600);  // cycle over, no pulse running
    ASSERT_FALSE(dtrPulseRunning());
    // D = 1600, stream channel 3, mask 0x0F; then four samples for channels 0 to 3.
    const std::vector<uint8_t> bytes = {0xFF, 0x07, 0x40, 0x66, 0x00, 0x60, 0x00, 0x0F, 1, 2, 3, 4};
    line->deviceWrite(bytes);
    tick();
    EXPECT_EQ(1, record.GoodReplies);
    EXPECT_EQ(500, record.ClockConnectHardware);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(1u, record.PointComData[c]) << c;
}

TEST_F(SerialTick, BlockFamilyTickParsesTheDevicesBytes) {
    record.AcqMode = 2;
    tick(600);
    ASSERT_FALSE(dtrPulseRunning());
    record.ChDisplayEnStatusFormMcu = 0x03;
    record.ClockConnectHardware = 500;  // the silent link's watchdog ran out meanwhile
    // Two channels of three samples (S = 0x1DB, sent as 0x5B 0x01).
    line->deviceWrite(std::vector<uint8_t>{0xFF, 0x05, 0x00, 0x02, 0x03, 0x00, 0x0A, 0x14, 0x1E, 0x28, 0x32, 0x3C,
                                           0x5B, 0x01});
    tick();
    EXPECT_EQ(1, record.GoodBlocks);
    EXPECT_EQ(3u, record.PointComData[0]);
    EXPECT_EQ(0x40, record.RequestFrame[2] & 0x40);  // the block family's time base bit
}

namespace {

// Opens the fixture's ports, but every open takes some milliseconds, as on a real port.
class SlowOpenProvider final : public platform::SerialPortProvider {
public:
    SlowOpenProvider(platform::SerialPortProvider& ports, platform::VirtualClock& clock) : ports_(ports), clock_(clock) {}
    std::unique_ptr<platform::SerialPort> open(int number) override {
        clock_.advance(kOpenMs);
        return ports_.open(number);
    }
    static constexpr uint32_t kOpenMs = 7;

private:
    platform::SerialPortProvider& ports_;
    platform::VirtualClock& clock_;
};

}  // namespace

TEST_F(SerialTick, PulseOfAReopenLastsItsFullTime) {
    record.ComPort = 3;
    record.BaudRate = 2000000;
    tick(700);  // the settings cycle and its pulses are over
    ASSERT_FALSE(dtrPulseRunning());
    ASSERT_FALSE(line->dtr());
    SlowOpenProvider slow(provider, clock);
    platform::installSerialPortProvider(&slow);
    g_link.deviceIdentified = true;
    record.ClockConnectHardware = 99;  // twelve seconds without a status reply
    const uint32_t reopenedAt = clock.now() + 30 + SlowOpenProvider::kOpenMs;
    tick();
    ASSERT_EQ(2, line->opens());
    tick(100);
    // The line rises in the reopen's tick or the next and falls no sooner than 2 s after the
    // pulse began (the settings cycle that the reopen restarts may extend it).
    const auto changes = dtrChangesFrom(reopenedAt);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_TRUE(changes[0].high);
    EXPECT_LE(changes[0].tick, reopenedAt + 30);
    EXPECT_FALSE(changes[1].high);
    EXPECT_GE(changes[1].tick, reopenedAt + 2000);
}

TEST_F(SerialTick, RequestStartsOnlyBetweenWholeSpecialDataFrames) {
    // The tuning packet: two five-byte register commands, each starting 0xFF, which
    // restarts the device's framing. A request may go between them, never into one.
    const std::vector<uint8_t> tuning = {0xFF, 0x04, 0x00, 0x19, 0x1D, 0xFF, 0x04, 0x04, 0x02, 0x06};
    for (int wait = 0; wait < 14; ++wait) {
        SCOPED_TRACE(testing::Message() << "queued " << wait << " ticks after a request");
        resetRequestScheduler();
        written.clear();
        tick(60);
        do tick();
        while (written.size() % 10 != 0 || written.back().tick != clock.now());  // a request's last byte
        tick(wait);
        const size_t first = written.size();
        ASSERT_EQ(1, setSendSpecialData(tuning.data(), int32_t(tuning.size()), 0));
        tick(40);
        ASSERT_GE(written.size(), first + 20);
        std::vector<uint8_t> seen;
        for (size_t i = first; i < first + 20; ++i) seen.push_back(written[i].byte);
        // The request is the ten bytes starting FF 09 among them.
        size_t at = 0;
        while (at + 1 < seen.size() && !(seen[at] == 0xFF && seen[at + 1] == 0x09)) ++at;
        ASSERT_LE(at, 10u) << testing::PrintToString(seen);
        EXPECT_EQ(0u, at % 5) << "the request split a register command at byte " << at;
        std::vector<uint8_t> special = seen;
        special.erase(special.begin() + ptrdiff_t(at), special.begin() + ptrdiff_t(at + 10));
        EXPECT_EQ(tuning, special);
    }
}
