// The device core on a virtual clock: identification, requests obeyed, pacing by time
// base and bit rate, the non-real-time switch, trigger offsets and the fault switches.
// What the device sends is read back with the host's rules (host_side.h), not devsim's.

#include "devsim/sim_device.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

#include "common/zelk_ident_mix.h"
#include "host_side.h"

namespace {

using devsim::DeviceConfig;
using devsim::Family;
using devsim::SignalKind;
using devsim::SignalSpec;
using hostside::Event;
using hostside::Request;

// Drives one device in virtual milliseconds and keeps everything it sent.
struct Rig {
    // The body runs once the members are set up, so now is already 1000 and buf exists. What this
    // first call returns is not added to wire.
    explicit Rig(const DeviceConfig& config) : device(config) { device.produce(now, buf, sizeof buf); }
    explicit Rig(Family family) : Rig(configFor(family)) {}

    static DeviceConfig configFor(Family family) {
        DeviceConfig c;
        c.family = family;
        return c;
    }
    void send(const std::vector<uint8_t>& bytes) { device.onHostBytes(bytes.data(), bytes.size(), now); }
    void request(const Request& r) {
        // The packet family obeys its own request form; the stream and block families share the
        // serial one.
        send(device.config().family == Family::Packet ? hostside::packetRequest(r) : hostside::serialRequest(r));
    }
    // Runs ms milliseconds, asking for output every step ms; returns what came out.
    std::vector<uint8_t> run(uint32_t ms, uint32_t step = 1) {
        std::vector<uint8_t> out;
        // The clock moves before each call, so the first output belongs to now + step. A step that
        // does not divide ms overshoots: 35 ms in steps of 10 moves the clock by 40.
        for (uint32_t i = 0; i < ms; i += step) {
            now += step;
            const size_t n = device.produce(now, buf, sizeof buf);
            out.insert(out.end(), buf, buf + n);
        }
        // wire gathers the output of each run, for readBack to replay from the start. A test that
        // wants only a later part clears it first.
        wire.insert(wire.end(), out.begin(), out.end());
        return out;
    }
    // Keeps the host's requests coming every 300 ms while running ms.
    std::vector<uint8_t> runWithRequests(const Request& r, uint32_t ms) {
        std::vector<uint8_t> out;
        // The last stretch is cut to fit: 1000 ms runs as 300, 300, 300 and 100, with a request
        // before each. That keeps the device well inside its idle limit.
        for (uint32_t done = 0; done < ms; done += 300) {
            request(r);
            const auto part = run(std::min<uint32_t>(300, ms - done));
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    devsim::SimDevice device;
    uint32_t now = 1000;
    std::vector<uint8_t> wire;
    uint8_t buf[65536];
};

// The host's sample store: the stream channel advances to the next channel of the mask
// before each sample; status replies set the stream channel and the mask.
struct HostStore {
    explicit HostStore(int channels) : channels(channels) {}

    // A status that fails its check is kept for counting, but does not touch the mask or the
    // stream channel, so one corrupted frame cannot shift later samples to other channels.
    void status(const hostside::Status& s) {
        statuses.push_back(s);
        if (!s.valid) return;
        streamChannel = s.streamChannel;
        mask = s.mask;
    }
    void sample(uint8_t b) {
        int c = streamChannel;
        bool found = false;
        // Looks for the next set bit of the mask, wrapping after the last channel. With mask 0x05,
        // five channels and the last sample on channel 2, it passes 3 and 4 and stops at 0; the
        // next sample goes to 2. With an empty mask nothing is found and the sample goes to
        // channel 0.
        for (int i = 0; i < 2 * channels && !found; ++i) {
            c = c + 1 >= channels ? 0 : c + 1;
            found = (mask >> c) & 1;
        }
        streamChannel = found ? c : 0;
        samples[streamChannel].push_back(b);
    }
    // Stream family.
    void feedStream(const std::vector<uint8_t>& wire, bool block = false) {
        for (const Event& e : block ? hostside::splitBlocks(wire) : hostside::splitStream(wire)) {
            if (e.kind == Event::StatusReply) status(e.status);
            if (e.kind == Event::Sample) sample(e.bytes[0]);
            // A bad block is counted and dropped whole. For a good one the stream channel is set
            // to the highest channel of the mask, because sample() advances before it stores: mask
            // 0x0B gives 7 - 4 = 3, and the next step wraps to channel 0.
            if (e.kind == Event::Block) {
                ++blocks;
                if (!e.valid) {
                    ++badBlocks;
                    continue;
                }
                // Blocks start at the lowest channel of the mask.
                streamChannel = mask == 0 ? 0 : 7 - std::countl_zero(mask);
                // The samples lie between six header bytes and two closing bytes. Writing i + 2 on
                // the left keeps the unsigned arithmetic from wrapping on a short block.
                for (size_t i = 6; i + 2 < e.bytes.size(); ++i) sample(e.bytes[i]);
            }
        }
    }
    // Packet family: a header's record applies before the run it closes is stored.
    void feedPackets(const std::vector<uint8_t>& wire) {
        // Samples wait here until the header that closes their run arrives, since that header
        // brings the mask they are sorted by. Samples after the last header are not stored.
        std::vector<uint8_t> run;
        for (const Event& e : hostside::splitPackets(wire)) {
            if (e.kind == Event::Sample) run.push_back(e.bytes[0]);
            if (e.kind != Event::Header) continue;
            ++headers;
            status(e.status);
            maxRun = std::max(maxRun, e.runBytes);
            if (!e.valid) ++badRuns;
            // A run whose header does not check out is thrown away, but its length has already
            // counted towards maxRun.
            if (e.valid)
                for (uint8_t b : run) sample(b);
            run.clear();
        }
    }
    size_t validStatuses() const {
        size_t n = 0;
        for (const auto& s : statuses) n += s.valid;
        return n;
    }

    int channels;
    int streamChannel = 0;
    uint8_t mask = 0;
    std::array<std::vector<uint8_t>, 8> samples;
    std::vector<hostside::Status> statuses;
    int blocks = 0, badBlocks = 0, headers = 0, badRuns = 0;
    uint32_t maxRun = 0;
};

// Replays the whole wire into a new store, so nothing carries over between calls. After wire has
// been cleared, the mask is empty until the next status, and samples before it land in channel 0.
// Five channels suit the default model; others pass their own count.
HostStore readBack(const Rig& rig, int channels = 5) {
    HostStore h(channels);
    if (rig.device.config().family == Family::Packet)
        h.feedPackets(rig.wire);
    else
        h.feedStream(rig.wire, rig.device.config().family == Family::Block);
    return h;
}

// --- identification ---

TEST(SimDeviceIdent, EachFamilyAnswersTheChallengeWithItsVariant) {
    struct Case {
        Family family;
        zelk_ident::Variant variant;
        uint8_t type;
        size_t size;
    };
    // The packet family differs from the stream family in reply type and length, not in the way it
    // mixes the challenge.
    const Case cases[] = {{Family::Stream, zelk_ident::Variant::Stream, 0x0B, 12},
                          {Family::Block, zelk_ident::Variant::Block, 0x0B, 12},
                          {Family::Packet, zelk_ident::Variant::Stream, 0x0F, 16}};
    const uint32_t challenge = 0x44332211;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(devsim::familyName(c.family)));
        Rig rig(c.family);
        // As the host sends it: one byte at a time, 2 ms apart.
        for (uint8_t b : hostside::identRequest(challenge)) {
            rig.send({b});
            rig.run(2);
        }
        rig.run(10);
        const uint32_t a = zelk_ident::mix(challenge, c.variant);
        // The answer goes low byte first, and the rest is the default model, Zelk-52A: code 0x24,
        // letter 'A', capability 0x64 and no suffix, flags or scale.
        std::vector<uint8_t> expected = {0xFF, c.type, uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24),
                                         0x24, 'A',    0x64,       0x00,            0x00,             0x00};
        if (c.size == 16) expected.insert(expected.end(), {0x10, 0x02, 0x00, 0x00});
        EXPECT_EQ(rig.wire, expected);
        // Identification alone starts no stream; that takes a request.
        EXPECT_FALSE(rig.device.streaming());
    }
}

TEST(SimDeviceIdent, SilentUntilAskedAndAfterIdentification) {
    Rig rig(Family::Stream);
    EXPECT_TRUE(rig.run(1000).empty());
    rig.send(hostside::identRequest(0x01020304));
    EXPECT_EQ(rig.run(1000).size(), 12u);  // the reply and nothing after it
}

TEST(SimDeviceIdent, WrongAnswerAndJunkBeforeTheReply) {
    DeviceConfig config;
    config.faults.wrongAnswer = true;
    config.faults.junkBeforeReply = 5;
    Rig rig(config);
    rig.send(hostside::identRequest(0x01020304));
    const auto out = rig.run(10);
    // Five junk bytes and the 12 of the reply, which shifts each reply index below by five. Junk
    // must not contain 0xFF, the byte a reply starts with.
    ASSERT_EQ(out.size(), 17u);
    for (size_t i = 0; i < 5; ++i) EXPECT_NE(out[i], 0xFF);
    // The host's sliding window finds the reply in the last 12 bytes; its answer matches
    // neither family.
    EXPECT_EQ(out[5], 0xFF);
    EXPECT_EQ(out[6], 0x0B);
    const uint32_t answer = out[7] | (out[8] << 8) | (out[9] << 16) | (uint32_t(out[10]) << 24);
    EXPECT_NE(answer, zelk_ident::mix(0x01020304, zelk_ident::Variant::Stream));
    EXPECT_NE(answer, zelk_ident::mix(0x01020304, zelk_ident::Variant::Block));
}

TEST(SimDeviceIdent, AFixedRateDeviceAnswersOnlyAtItsRate) {
    // The host's search tries 2,000,000, 1,000,000 and 115,200 bit/s in turn.
    DeviceConfig config;
    config.lineRate = 1000000;
    Rig rig(config);
    rig.send(hostside::identRequest(0x01020304));
    EXPECT_TRUE(rig.run(100).empty());
    rig.device.setBitRate(1000000, rig.now);
    rig.send(hostside::identRequest(0x01020304));
    EXPECT_EQ(rig.run(100).size(), 12u);
    // These are the six bytes of the first request, sent at the wrong rate. The second request,
    // after the rate change, adds none.
    EXPECT_EQ(rig.device.counters().garbledBytes, 6u);
}

TEST(SimDeviceIdent, ChatterGoesOnUntilTheHostSpeaks) {
    DeviceConfig config;
    config.faults.chatter = true;
    Rig rig(config);
    const auto before = rig.run(100);
    EXPECT_GE(before.size(), 30u);
    for (uint8_t b : before) EXPECT_NE(b, 0xFF);
    rig.send(hostside::identRequest(0x01020304));
    // Exactly 12 bytes: the chatter must stop at once, or it would mix with the reply.
    EXPECT_EQ(rig.run(100).size(), 12u);
}

// --- requests obeyed ---

TEST(SimDeviceStream, StatusFirstThenSamplesOfTheMask) {
    Rig rig(Family::Stream);
    Request r;
    r.timebase = 32;
    r.mask = 0x05;
    rig.request(r);
    const auto out = rig.run(200);
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x07);
    const hostside::Status s = hostside::decodeStatusReply(out.data());
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.samplesPerScreen, 1600);
    EXPECT_EQ(s.mask, 0x05);
    EXPECT_EQ(s.streamChannel, 2);  // the last channel sent: the next sample is channel 0's
    EXPECT_FALSE(s.flag);
}

TEST(SimDeviceStream, MaskAndSettingsChannelShapeWhatEachChannelCarries) {
    DeviceConfig config;
    // With an amplitude of 0 the square wave is a flat line, so each sample shows just where the
    // device puts 0 V on that channel.
    for (auto& s : config.signals) s = SignalSpec{SignalKind::Square, 1000, 0};  // flat at 0 V
    // 0 V is level 0 (code 2) in the normal scale, whatever the offset; in the alternate
    // scale (channel 2 here) the device moves it to the offset's level (code 2 + offset).
    config.levelScaleMask = 0x04;
    Rig rig(config);
    Request r;
    r.mask = 0x05;
    r.settingsChannel = 0;
    r.offset = 10;
    rig.request(r);
    // The second request follows with no time in between. Its offset belongs to channel 2 and must
    // leave the 10 given to channel 0 alone.
    r.settingsChannel = 2;
    r.offset = 200;
    rig.request(r);
    rig.run(1000);
    const HostStore h = readBack(rig);
    ASSERT_GT(h.samples[0].size(), 900u);
    // Channels take turns, so equal counts show that the run ended on a whole round and no channel
    // was passed over.
    EXPECT_EQ(h.samples[0].size(), h.samples[2].size());
    for (uint8_t b : h.samples[0]) ASSERT_EQ(b, 2);
    for (uint8_t b : h.samples[2]) ASSERT_EQ(b, 202);
    for (int c : {1, 3, 4}) EXPECT_TRUE(h.samples[c].empty()) << c;
    EXPECT_EQ(h.validStatuses(), h.statuses.size());
}

TEST(SimDeviceStream, MaskIsLimitedToTheModelsChannels) {
    DeviceConfig config;
    config.model = devsim::findModel("Zelk-21");
    Rig rig(config);
    Request r;
    r.mask = 0xFF;
    rig.request(r);
    rig.run(100);
    const HostStore h = readBack(rig, 2);
    ASSERT_FALSE(h.statuses.empty());
    // Bits for channels the model does not have are dropped: 0xFF on a two-channel model becomes
    // 0x03.
    EXPECT_EQ(h.statuses.back().mask, 0x03);
}

TEST(SimDeviceStream, TimeBasePacesTheSamples) {
    struct Case {
        uint8_t timebase;
        uint8_t mask;
        size_t perChannel;  // samples per channel in 3 s at 1600 per 16 divisions
    };
    const Case cases[] = {
        {38, 0x01, 75},     // 4 s/div: 25 per second
        {32, 0x03, 3000},   // 100 ms/div: 1000 per second
        {30, 0x1F, 7500},   // 40 ms/div: 2500 per second, five channels
        {28, 0x01, 30000},  // 10 ms/div: 10000 per second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.timebase));
        Rig rig(Family::Stream);
        Request r;
        r.timebase = c.timebase;
        r.mask = c.mask;
        rig.runWithRequests(r, 3000);
        EXPECT_FALSE(rig.device.nonRealTime());
        const HostStore h = readBack(rig);
        for (int ch = 0; ch < 5; ++ch) {
            if ((c.mask >> ch) & 1) {
                // Up to one percent may be missing, which covers the start and the status traffic,
                // but a device that keeps real time must not send more than the time base allows.
                // For 25 per second that means 74 or 75 samples in 3 s.
                EXPECT_GE(h.samples[ch].size(), c.perChannel * 99 / 100) << ch;
                EXPECT_LE(h.samples[ch].size(), c.perChannel) << ch;
            } else {
                EXPECT_TRUE(h.samples[ch].empty()) << ch;
            }
        }
    }
}

TEST(SimDeviceStream, KeepsUpWhenAskedOnlyEveryHostTick) {
    // A driver on the host's 30 ms tick: the link budget of 50 ms covers the gaps.
    DeviceConfig config;
    config.bitRate = 115200;
    Rig rig(config);
    Request r;
    r.timebase = 28;  // 10 k per second, 87 % of the link
    r.mask = 0x01;
    for (int i = 0; i < 10; ++i) {
        rig.request(r);
        // Output is collected every 30 ms, so each call has to deliver about 300 samples at once.
        // Ten rounds make 3 s, or 30000 samples, of which 500 may be missing.
        rig.run(300, 30);
    }
    EXPECT_FALSE(rig.device.nonRealTime());
    EXPECT_GE(readBack(rig).samples[0].size(), 29500u);
}

TEST(SimDeviceStream, StatusRepliesComeSteadily) {
    Rig rig(Family::Stream);
    Request r;
    // At 4 s per division only 25 samples come each second, so the status replies have to keep
    // their own pace and not wait for data.
    r.timebase = 38;
    rig.runWithRequests(r, 3000);
    const HostStore h = readBack(rig);
    // One every 60 ms (and one at the start), each valid.
    EXPECT_GE(h.statuses.size(), 49u);
    EXPECT_LE(h.statuses.size(), 52u);
    EXPECT_EQ(h.validStatuses(), h.statuses.size());
}

// --- non-real-time ---

TEST(SimDeviceNonRealTime, SwitchesWhenTheStreamDoesNotFitOrTheTriggerIsOn) {
    struct Case {
        const char* name;
        uint32_t bitRate;
        uint8_t timebase;
        uint8_t mask;
        bool trigger;
        bool nonRealTime;
    };
    // A byte takes ten bits on the line, so 115200 bit/s carries 11520 bytes per second: 10 k
    // samples fit and 20 k do not. At 2 Mbit/s the limit is 200000, which two channels of 100 k
    // would use up, leaving no room for status replies. The trigger forces the switch at time base
    // 28, but not at 32.
    const Case cases[] = {
        {"10 k/s on 2 Mbit/s", 2000000, 28, 0x01, false, false},
        {"2 x 50 k/s on 2 Mbit/s", 2000000, 25, 0x03, false, false},
        {"2 x 100 k/s on 2 Mbit/s", 2000000, 24, 0x03, false, true},
        {"10 k/s on 115200", 115200, 28, 0x01, false, false},
        {"20 k/s on 115200", 115200, 27, 0x01, false, true},
        {"2 x 10 k/s on 115200", 115200, 28, 0x03, false, true},
        {"trigger on at 10 ms/div", 2000000, 28, 0x01, true, true},
        {"trigger on at 100 ms/div: no device trigger", 2000000, 32, 0x01, true, false},
    };
    for (Family family : {Family::Stream, Family::Block, Family::Packet})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(devsim::familyName(family)) + ": " + c.name);
            DeviceConfig config;
            config.family = family;
            config.bitRate = c.bitRate;
            Rig rig(config);
            Request r;
            r.timebase = c.timebase;
            r.mask = c.mask;
            r.triggerOn = c.trigger;
            r.blockFamily = family == Family::Block;
            rig.runWithRequests(r, 600);
            EXPECT_EQ(rig.device.nonRealTime(), c.nonRealTime);
            const HostStore h = readBack(rig);
            ASSERT_GE(h.statuses.size(), 3u);
            // The flag is checked from the second status on; the first one is left out.
            for (size_t i = 1; i < h.statuses.size(); ++i) {
                EXPECT_TRUE(h.statuses[i].valid);
                EXPECT_EQ(h.statuses[i].flag, c.nonRealTime) << "status " << i;
            }
        }
}

TEST(SimDeviceNonRealTime, LinkRateBoundsTheOutput) {
    DeviceConfig config;
    config.bitRate = 115200;
    Rig rig(config);
    Request r;
    r.timebase = 20;  // 1 M samples per second: far beyond the link
    r.mask = 0x1F;
    rig.request(r);
    rig.run(100);
    const auto out = rig.runWithRequests(r, 1200);
    // 11520 bytes per second, give or take the short burst the budget keeps.
    EXPECT_GE(out.size(), 13500u);
    // 1200 ms at 11520 bytes per second make 13824. The extra 576 are 50 ms of the link, the most
    // that the budget can save up.
    EXPECT_LE(out.size(), 13824u + 576u);
    EXPECT_TRUE(rig.device.nonRealTime());
    // Frames of whole screens: each channel gets 1600 samples per frame.
    const HostStore h = readBack(rig);
    // More than 1600 samples on channel 0 means that a second frame has begun.
    EXPECT_GT(h.samples[0].size(), 1600u);
}

TEST(SimDeviceNonRealTime, ALowerBitRateMidStreamSwitchesToFrames) {
    Rig rig(Family::Stream);
    Request r;
    // 25 k bytes per second fit 2 Mbit/s but not 115200, so the rate change alone must cause the
    // switch, with the same request still in force.
    r.timebase = 26;  // 25 k samples per second
    r.mask = 0x01;
    rig.runWithRequests(r, 600);
    EXPECT_FALSE(rig.device.nonRealTime());
    // Statuses up to this index were sent at the old rate. The last of them must not carry the
    // flag, while the newest one at the end must.
    const size_t before = readBack(rig).statuses.size();
    rig.device.setBitRate(115200, rig.now);
    rig.runWithRequests(r, 600);
    EXPECT_TRUE(rig.device.nonRealTime());
    const HostStore h = readBack(rig);
    ASSERT_GT(h.statuses.size(), before + 2);
    EXPECT_TRUE(h.statuses.back().flag);
    EXPECT_FALSE(h.statuses[before - 1].flag);
}

// A trigger that is off places nothing: a new level (the host's automatic level moves all
// the time) must not restart the waveform, which would show as a jagged trace.
TEST(SimDeviceStream, ANewLevelWithTheTriggerOffKeepsTheWaveformGoing) {
    for (Family family : {Family::Stream, Family::Packet}) {
        SCOPED_TRACE(family == Family::Stream ? "stream" : "packet");
        DeviceConfig config;
        config.family = family;
        config.signals[0] = SignalSpec{SignalKind::Sine, 3000000, 150};
        // Both devices get the same config and the same timing; only the level in the requests
        // differs, from 100 up to 149. Any restart of the waveform would make the two sample lists
        // part.
        Rig steady(config), moving(config);
        Request r;
        r.timebase = 28;  // 10 k samples per second
        r.mask = 0x01;
        for (int i = 0; i < 8; ++i) {
            steady.runWithRequests(r, 300);
            Request changed = r;
            changed.level = static_cast<uint8_t>(100 + 7 * i);
            moving.runWithRequests(changed, 300);
        }
        const HostStore a = readBack(steady), b = readBack(moving);
        ASSERT_GT(a.samples[0].size(), 2000u);
        EXPECT_EQ(a.samples[0], b.samples[0]);
    }
}

// --- trigger offsets ---

struct TriggerCase {
    const char* name;
    const char* model;
    Family family;
    uint8_t channel;
    SignalSpec signal;
    uint8_t level;
    bool rising;
};

// Where the device says its trigger point is, the host's own trigger test must fire.
bool hostTestFires(const TriggerCase& c, bool digital, uint8_t p, uint8_t b) {
    // p is the sample before and b the one at the trigger point. On a digital channel the level is
    // a bit mask and a code is the input state plus one. With level 1, rising, codes 1 and 2 are
    // states 0 and 1, so the test fires. With level 2, falling, codes 4 and 5 are states 3 and 4,
    // and bit 1 goes from set to clear.
    if (digital) {
        const uint32_t m = c.level;
        const bool now = m & (uint32_t{b} - 1), before = m & (uint32_t{p} - 1);
        return c.rising ? now && !before : !now && before;
    }
    // The level itself belongs to the far side of the edge: with level 40, rising, 38 then 40
    // fires, but 40 then 41 does not.
    return c.rising ? b >= c.level && p < c.level : b <= c.level && p > c.level;
}

TEST(SimDeviceTrigger, ReportedOffsetPointsAtTheTriggerSample) {
    const TriggerCase cases[] = {
        // 150 mV at 100 mV/div in the normal scale: codes 2 + 75 above 0 V, clipped at 0 below it.
        {"stream, sine rising", "Zelk-52A", Family::Stream, 0, {SignalKind::Sine, 1000000, 150}, 40, true},
        {"stream, triangle falling", "Zelk-52A", Family::Stream, 1, {SignalKind::Triangle, 700000, 150}, 50, false},
        {"block, sine rising", "Zelk-52A", Family::Block, 0, {SignalKind::Sine, 1000000, 150}, 40, true},
        {"packet, square rising", "Zelk-52A", Family::Packet, 2, {SignalKind::Square, 300000, 150}, 40, true},
        {"stream, digital input", "Zelk-43B", Family::Stream, 3, {SignalKind::Count, 250000, 0}, 1, true},
        {"packet, digital falling", "Zelk-43B", Family::Packet, 2, {SignalKind::Count, 250000, 0}, 2, false},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig config;
        config.family = c.family;
        config.model = devsim::findModel(c.model);
        config.signals[c.channel] = c.signal;
        Rig rig(config);
        Request r;
        r.timebase = 26;  // 25 k samples per second
        r.channel = c.channel;
        r.triggerOn = true;
        r.level = c.level;
        r.rising = c.rising;
        // Only the trigger channel is sent, so an offset counted in samples is also an index into
        // that channel's list.
        r.mask = static_cast<uint8_t>(1u << c.channel);
        r.blockFamily = c.family == Family::Block;
        rig.runWithRequests(r, 1500);
        ASSERT_TRUE(rig.device.nonRealTime());

        // Replay as the host: at every status, the trigger point is the channel's receive
        // position minus the offset.
        const bool digital = devsim::isDigitalChannel(*config.model, c.channel);
        HostStore h(config.model->channels);
        std::vector<uint8_t> run;
        int checked = 0;
        auto check = [&](const hostside::Status& s) {
            const auto& v = h.samples[c.channel];
            // An offset of 0 gives no trigger point to look at, and without the flag the device is
            // not sending frames.
            if (!s.valid || !s.flag || s.offset == 0) return;
            // Stream and packet: the position is one past the newest sample; block: the newest.
            const size_t pos = c.family == Family::Block ? v.size() - 1 : v.size();
            ASSERT_LE(s.offset, pos);
            // With 5000 samples stored and an offset of 800, the stream and packet families point
            // at sample 4200 and the block family at 4199. k must be at least 1 because the sample
            // before it is compared too.
            const size_t k = pos - s.offset;
            ASSERT_GE(k, 1u);
            EXPECT_TRUE(hostTestFires(c, digital, v[k - 1], v[k])) << "at " << k << ": " << int(v[k - 1]) << " -> " << int(v[k]);
            ++checked;
        };
        const auto events = c.family == Family::Packet  ? hostside::splitPackets(rig.wire)
                            : c.family == Family::Block ? hostside::splitBlocks(rig.wire)
                                                        : hostside::splitStream(rig.wire);
        for (const Event& e : events) {
            if (e.kind == Event::StatusReply) {
                h.status(e.status);
                // The check runs at the moment the status arrives, against the samples received so
                // far. Replaying the whole wire first would measure the offset from the wrong
                // position.
                check(e.status);
            } else if (e.kind == Event::Sample && c.family == Family::Packet) {
                run.push_back(e.bytes[0]);
            } else if (e.kind == Event::Sample) {
                h.sample(e.bytes[0]);
            } else if (e.kind == Event::Block) {
                ASSERT_TRUE(e.valid);
                // Starting from 7 makes sample() wrap to channel 0 and search upwards, which finds
                // the single channel of the mask.
                h.streamChannel = 7;
                for (size_t i = 6; i + 2 < e.bytes.size(); ++i) h.sample(e.bytes[i]);
            } else if (e.kind == Event::Header) {
                ASSERT_TRUE(e.valid);
                h.status(e.status);
                // The header is checked before its run is stored, so a packet offset counts back
                // from the start of the run that this header closes.
                check(e.status);
                for (uint8_t b : run) h.sample(b);
                run.clear();
            }
        }
        // Guards against an empty pass: with no status that carries an offset, check() would have
        // compared nothing.
        EXPECT_GE(checked, 5);
        EXPECT_GE(rig.device.framesTriggered(), 3u);
    }
}

// --- block and packet families ---

TEST(SimDeviceBlock, BlocksAreValidAndCarryTheMaskedChannels) {
    Rig rig(Family::Block);
    Request r;
    r.blockFamily = true;
    r.timebase = 28;
    r.mask = 0x0B;
    rig.runWithRequests(r, 1200);
    for (const Event& e : hostside::splitBlocks(rig.wire)) {
        ASSERT_NE(e.kind, Event::Other);
        if (e.kind != Event::Block) continue;
        EXPECT_TRUE(e.valid);
        // This byte carries the highest channel of the mask, not the number of channels; for mask
        // 0x0B both happen to be 3.
        EXPECT_EQ(e.bytes[3], 3);  // H1: channels 0, 1 and 3
    }
    const HostStore h = readBack(rig);
    EXPECT_EQ(h.badBlocks, 0);
    EXPECT_GE(h.blocks, 40);
    // 1.2 s at 10 k per second make 12000 samples, less a small allowance for the block still
    // being filled.
    EXPECT_GE(h.samples[3].size(), 11800u);  // 10 k per second
    EXPECT_EQ(h.samples[0].size(), h.samples[3].size());
    EXPECT_TRUE(h.samples[2].empty());
}

TEST(SimDeviceBlock, NonRealTimeFramesGoOutAsWholeScreenBlocks) {
    DeviceConfig config;
    config.family = Family::Block;
    config.samplesPerScreen = 2000;  // more than one block holds
    Rig rig(config);
    Request r;
    r.blockFamily = true;
    r.timebase = 16;
    r.mask = 0x01;
    rig.runWithRequests(r, 600);
    std::vector<uint32_t> sizes;
    // The sample count is split over two bytes, seven low bits and four high ones: 1600 is 12 *
    // 128 + 64, and 400 is 3 * 128 + 16.
    for (const Event& e : hostside::splitBlocks(rig.wire))
        if (e.kind == Event::Block) sizes.push_back((e.bytes[5] & 0x0F) * 128u + (e.bytes[4] & 0x7F));
    ASSERT_GE(sizes.size(), 4u);
    // A screen of 2000 samples goes out as a block of 1600 and one of 400, so the sizes are
    // checked in pairs. A frame cut off by the end of the run has no second half and is skipped.
    for (size_t i = 0; i + 1 < sizes.size(); i += 2) {
        EXPECT_EQ(sizes[i], 1600u);
        EXPECT_EQ(sizes[i + 1], 400u);
    }
}

TEST(SimDevicePacket, HeaderFirstThenValidRunsWithinTheTransferMode) {
    for (uint8_t mode : {13, 22}) {
        SCOPED_TRACE(int(mode));
        Rig rig(Family::Packet);
        Request r;
        r.timebase = 24;  // 100 k per second, beyond 2 Mbit/s for two channels
        r.mask = 0x03;
        r.transferMode = mode;
        rig.runWithRequests(r, 900);
        ASSERT_GE(rig.wire.size(), 16u);
        EXPECT_EQ(rig.wire[0], 0xFF);
        // The wire opens with a header although headers close runs; it gives the host the mask
        // before the first sample.
        EXPECT_EQ(rig.wire[1], 0x02);
        const HostStore h = readBack(rig);
        EXPECT_EQ(h.badRuns, 0);
        EXPECT_EQ(h.validStatuses(), h.statuses.size());
        EXPECT_LE(h.maxRun, mode * 100u);
        // The transfer mode counts hundreds of bytes: 13 allows runs of 1300 and 22 of 2200. The
        // longest run may fall short by one byte at most, so the device has to fill its runs.
        EXPECT_GT(h.maxRun, mode * 100u - 2);
        EXPECT_GT(h.samples[0].size(), 50000u);
        EXPECT_EQ(h.samples[0].size(), h.samples[1].size());
    }
}

TEST(SimDevicePacket, IdentificationMidStreamClosesTheRunFirst) {
    Rig rig(Family::Packet);
    Request r;
    r.timebase = 30;
    rig.request(r);
    // The challenge arrives in the middle of a stream. Samples already sent need a closing header,
    // or the host could not store them, so the last two events must be a valid header and then the
    // reply.
    rig.run(35);
    rig.send(hostside::identRequest(0x0A0B0C0D));
    rig.run(10);
    const auto events = hostside::splitPackets(rig.wire);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back().kind, Event::ExtendedIdent);
    EXPECT_EQ(events[events.size() - 2].kind, Event::Header);
    EXPECT_TRUE(events[events.size() - 2].valid);
    EXPECT_FALSE(rig.device.streaming());
}

TEST(SimDevicePacket, TheOtherRequestKindIsNotObeyed) {
    Rig rig(Family::Packet);
    rig.send(hostside::serialRequest(Request{}));
    EXPECT_TRUE(rig.run(200).empty());
    // A request in the other family's form is counted but starts no streaming.
    EXPECT_EQ(rig.device.counters().foreignRequests, 1u);
    Rig serial(Family::Stream);
    serial.send(hostside::packetRequest(Request{}));
    EXPECT_TRUE(serial.run(200).empty());
}

// --- DTR, idle, registers ---

TEST(SimDeviceLines, RaisedDtrHoldsSamplesBackAndLoweringRestarts) {
    Rig rig(Family::Stream);
    Request r;
    r.timebase = 30;
    r.mask = 0x01;
    rig.request(r);
    rig.run(100);
    rig.device.setDtr(true, rig.now);
    const size_t before = readBack(rig).samples[0].size();
    // Only what is sent after the line rose should count, so the earlier output is dropped once
    // its samples have been counted.
    rig.wire.clear();
    rig.runWithRequests(r, 600);
    HostStore held = readBack(rig);
    EXPECT_GE(held.statuses.size(), 9u);  // status goes on
    size_t samples = 0;
    // Summed over the channels, because samples queued ahead of the first status are sorted with
    // an empty mask and land in channel 0.
    for (const auto& v : held.samples) samples += v.size();
    EXPECT_LE(samples, 70u);  // at most what was queued when the line rose
    EXPECT_GT(before, 0u);
    rig.device.setDtr(false, rig.now);
    rig.wire.clear();
    rig.runWithRequests(r, 600);
    // 600 ms at 2500 per second make 1500 samples, so streaming has to resume almost at once after
    // the line is lowered.
    EXPECT_GE(readBack(rig).samples[0].size(), 1400u);  // 2500 per second
}

TEST(SimDeviceLines, FallsSilentWithoutRequestsAndAnswersTheNextProbe) {
    Rig rig(Family::Stream);
    rig.request(Request{});
    // A single request keeps the device streaming for 4000 ms, but no longer after 5100, so the
    // idle limit lies between the two.
    rig.run(4000);
    EXPECT_TRUE(rig.device.streaming());
    rig.run(1100);
    EXPECT_FALSE(rig.device.streaming());
    EXPECT_TRUE(rig.run(1000).empty());
    rig.send(hostside::identRequest(0x01020304));
    EXPECT_EQ(rig.run(100).size(), 12u);
}

TEST(SimDeviceLines, RegisterCommandsOfTheTuningPacketAreKept) {
    Rig rig(Family::Stream);
    // Two commands of five bytes each, back to back in one delivery; both must be counted. The
    // first sets register 0 to 0x19.
    rig.send({0xFF, 0x04, 0x00, 0x19, 0x1D, 0xFF, 0x04, 0x04, 0x00, 0x00});
    EXPECT_EQ(rig.device.settings().registers[0], 0x19);
    EXPECT_EQ(rig.device.counters().registerCommands, 2u);
    EXPECT_TRUE(rig.run(100).empty());  // not a request: no streaming
}

// --- faults ---

TEST(SimDeviceFaults, CorruptEveryNthCheckedFrame) {
    for (Family family : {Family::Stream, Family::Block, Family::Packet}) {
        SCOPED_TRACE(std::string(devsim::familyName(family)));
        DeviceConfig config;
        config.family = family;
        config.faults.corruptEvery = 3;
        Rig rig(config);
        Request r;
        r.timebase = 30;
        r.blockFamily = family == Family::Block;
        rig.runWithRequests(r, 1200);
        const HostStore h = readBack(rig);
        // Status replies and data blocks carry checks, so both count as frames. In the packet
        // family each header gives one status, and a run that fails its check is counted as bad
        // beside the status records that fail.
        const size_t checked = h.statuses.size() + h.blocks;
        const size_t bad = h.statuses.size() - h.validStatuses() + h.badBlocks + (family == Family::Packet ? h.badRuns : 0);
        ASSERT_GE(checked, 18u);
        // One frame in three, give or take one for where the run happens to end: with 18 checked
        // frames, 5 to 7 may be bad.
        EXPECT_NEAR(double(bad), checked / 3.0, 1.0);
        EXPECT_EQ(rig.device.counters().corruptedFrames, bad);
    }
}

TEST(SimDeviceFaults, DropEveryNthByte) {
    DeviceConfig config;
    config.faults.dropEvery = 10;
    Rig rig(config);
    rig.runWithRequests(Request{}, 600);
    const auto k = rig.device.counters();
    EXPECT_GT(k.bytesDropped, 100u);
    // Bytes sent and dropped together are what the device produced, and the division rounds down:
    // of 1005 bytes, 100 are dropped.
    EXPECT_EQ(k.bytesDropped, (k.bytesSent + k.bytesDropped) / 10);
    // Dropped bytes must not count as sent. The Rig constructor leaves its first output out of
    // wire, so this also needs that call to send nothing.
    EXPECT_EQ(rig.wire.size(), k.bytesSent);
}

TEST(SimDeviceFaults, StallForAWhileThenCarryOn) {
    DeviceConfig config;
    config.faults.stallAfterMs = 300;
    config.faults.stallForMs = 650;  // silent from 300 to 950 ms after the first request
    Rig rig(config);
    Request r;
    r.timebase = 32;
    rig.request(r);
    EXPECT_FALSE(rig.run(300).empty());
    // The four stretches cover 0-300, 300-600, 600-900 and 900-1200 ms. The stall ends at 950, so
    // only the second and third are silent. The repeated requests must not restart the stall.
    rig.request(r);
    EXPECT_TRUE(rig.run(300).empty());
    rig.request(r);
    EXPECT_TRUE(rig.run(300).empty());
    rig.request(r);
    EXPECT_FALSE(rig.run(300).empty());
}

TEST(SimDevice, CountersTextNamesEachCounter) {
    devsim::DeviceCounters k;
    // Each counter gets a different value, so two swapped labels would change the text.
    k.identReplies = 1;
    k.serialRequests = 2;
    k.packetRequests = 3;
    k.statusReplies = 4;
    k.dataBlocks = 5;
    k.packetHeaders = 6;
    k.sampleBytes = 7;
    k.bytesSent = 8;
    EXPECT_EQ("1 identification replies, 2 serial requests, 3 packet requests, 4 status, 5 blocks, 6 headers, "
              "7 sample bytes, 8 bytes sent",
              devsim::countersText(k));
}

}  // namespace
