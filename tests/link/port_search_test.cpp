// Opening ports, the identification probe, the search order and the reopen check, on the
// virtual clock with in-memory ports and a small device that answers the challenge.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "common/zelk_ident_mix.h"
#include "devsim/sim_device.h"
#include "link_fixture.h"
#include "link_state.h"
#include "platform/clock.h"
#include "platform/memory_port.h"
#include "port_search.h"
#include "record_init.h"
#include "serial_handle.h"
#include "test_seams.h"

using testing_support::g_record;

namespace {

// Stream and Block differ in the mix variant behind the answer, Extended is a Stream answer in a
// longer reply of another type, Wrong spoils the answer, and Silent counts requests without
// replying.
enum class Answer { Stream, Block, Extended, Wrong, Silent };

// Answers every identification request it sees on a line (the first `replies` of them);
// only at `rate`, if given.
struct IdentDevice {
    std::shared_ptr<platform::MemorySerialLine> line;
    Answer answer = Answer::Stream;
    // 0 means any rate.
    uint32_t rate = 0;
    uint8_t modelCode = 0x17;  // "Zelk-81"
    // Requests beyond this number are still counted but get no reply.
    int replies = 1 << 30;
    // Atomic because a test may wait on it while the start-up search is writing requests.
    std::atomic<int> requests{0};
    // Holds the start of a request that arrives split over several writes.
    std::vector<uint8_t> pending;

    // The callback keeps a pointer to this object, so the device must stay at its address and
    // outlive any write to the line.
    void attach() {
        line->setOnHostWrite([this](const uint8_t* b, size_t n) {
            pending.insert(pending.end(), b, b + n);
            while (pending.size() >= 6) {
                // A request is 0xFF 0x05 and a 4-byte challenge, low byte first. Anything else is
                // dropped one byte at a time until a request start comes to the front.
                if (pending[0] != 0xFF || pending[1] != 0x05) {
                    pending.erase(pending.begin());
                    continue;
                }
                const uint32_t challenge = uint32_t(pending[2]) | uint32_t(pending[3]) << 8 |
                                           uint32_t(pending[4]) << 16 | uint32_t(pending[5]) << 24;
                pending.erase(pending.begin(), pending.begin() + 6);
                if (++requests > replies) continue;
                // A request at another rate has been counted by now, so a test sees it even though
                // the device stays mute.
                if (answer != Answer::Silent && (rate == 0 || line->bitRate() == rate)) line->deviceWrite(reply(challenge));
            }
        });
    }

    // Builds the 12-byte reply: start byte, type, the 4-byte answer to the challenge with its low
    // byte first, then the model fields. The answer depends on the challenge, so a reply cannot be
    // prepared in advance.
    std::vector<uint8_t> reply(uint32_t challenge) const {
        const auto variant = answer == Answer::Block ? zelk_ident::Variant::Block : zelk_ident::Variant::Stream;
        uint32_t a = zelk_ident::mix(challenge, variant);
        if (answer == Answer::Wrong) {
            // Changes each of the four bytes. A byte 0xFE becomes 0xFF here, and the loop below
            // turns it into 0xFD, which is still not the right value.
            a ^= 0x01010101;
            // Still wrong, and still without the 0xFF that no reply can hold.
            for (int i = 0; i < 32; i += 8)
                if (((a >> i) & 0xFF) == 0xFF) a ^= 0x02u << i;
        }
        // Model code 0x17: "Zelk-81", letter ' ', no suffix; capability 0x40, flags 1, scale 0.
        std::vector<uint8_t> r = {0xFF, answer == Answer::Extended ? uint8_t(0x0F) : uint8_t(0x0B),
                                  uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24),
                                  modelCode, ' ', 0x40, 0x00, 0x01, 0x00};
        // Makes 16 bytes, two for the start and type and 14 for the body, which is the length the
        // packet parser expects after 0xFF 0x0F.
        if (answer == Answer::Extended) r.insert(r.end(), {1, 2, 3, 4});
        return r;
    }
};

// A simulated device on a line: it hears the host's bytes as they are written and puts
// what it sends on the line at once, as over a link of unlimited rate.
struct SimulatedDevice {
    // The callback keeps a pointer to this object, so it must outlive the port that writes to the
    // line.
    SimulatedDevice(const devsim::DeviceConfig& config, std::shared_ptr<platform::MemorySerialLine> l)
        : device(config), line(std::move(l)) {
        line->setOnHostWrite([this](const uint8_t* bytes, size_t n) {
            const uint32_t now = platform::tickCount();
            device.onHostBytes(bytes, n, now);
            uint8_t out[256];
            // One call yields at most 256 bytes, so it is repeated until the device has nothing
            // left to send.
            for (size_t k; (k = device.produce(now, out, sizeof out)) != 0;) line->deviceWrite(out, k);
        });
    }
    devsim::SimDevice device;
    std::shared_ptr<platform::MemorySerialLine> line;
};

class PortSearch : public ::testing::Test {
protected:
    void SetUp() override {
        zelk::resetLibraryForTests();
        loop = std::make_unique<platform::VirtualLoop>(1000);
        platform::installEventLoop(loop.get());
        zelk::initialiseRecord(g_record);
        zelk::g_link.record = &g_record;
        platform::installSerialPortProvider(&ports);
    }
    // The library is reset while the clock and the ports are still installed. The installed
    // pointers lead to members of this fixture, so they are withdrawn before those objects go.
    void TearDown() override {
        zelk::resetLibraryForTests();
        platform::installSerialPortProvider(nullptr);
        platform::installEventLoop(nullptr);
        loop.reset();
    }
    // Puts an answering device on the given port. It is allocated on its own because its callback
    // holds its address: the returned reference stays valid when the vector grows.
    IdentDevice& device(int number, Answer answer) {
        devices.push_back(std::make_unique<IdentDevice>());
        IdentDevice& d = *devices.back();
        d.line = ports.attach(number);
        d.answer = answer;
        d.attach();
        return d;
    }

    T_ssDrives_& record = g_record;
    std::unique_ptr<platform::VirtualLoop> loop;
    platform::MemoryPortProvider ports;
    std::vector<std::unique_ptr<IdentDevice>> devices;
};

}  // namespace

TEST_F(PortSearch, ProbeIdentifiesEachFamily) {
    struct Case { Answer answer; int32_t acqMode; uint8_t packetMode; };
    const Case cases[] = {{Answer::Stream, 1, 0}, {Answer::Block, 2, 0}, {Answer::Extended, 1, 1}};
    int number = 1;
    for (const Case& c : cases) {
        // Starts each case from a fresh record, so the fields checked below cannot be left over
        // from the case before.
        zelk::initialiseRecord(record);
        IdentDevice& d = device(number, c.answer);
        ASSERT_TRUE(zelk::openPort(number, 2000000, false));
        EXPECT_EQ(c.acqMode, record.AcqMode);
        EXPECT_EQ(c.packetMode, record.PacketMode);
        EXPECT_STREQ("Zelk-81   ", record.DeviceName);
        EXPECT_EQ(0x40, record.VoltsSpec);
        EXPECT_EQ(1, record.ValueBoxOn);
        // DeviceInfo holds the reply from its start byte on. Index 6 is the model code, after the
        // start, the type and the four answer bytes.
        EXPECT_EQ(0xFF, record.DeviceInfo[0]);
        EXPECT_EQ(0x17, record.DeviceInfo[6]);
        EXPECT_EQ(2000000, record.BaudRate);
        EXPECT_EQ(2000000u, d.line->bitRate());
        EXPECT_TRUE(d.line->isOpen());
        // For a known model one right reply is enough; an unknown one needs a second.
        EXPECT_EQ(1, d.requests.load());
        ++number;
    }
}

TEST_F(PortSearch, ALostByteNeverIdentifiesAnotherModel) {
    // A lost byte shifts the model fields of a reply by one and the next reply's 0xFF (or
    // whatever follows) completes the window; its answer is still right. Such windows
    // must never be taken: every probe either fails or finds the model the device is.
    const devsim::Family families[] = {devsim::Family::Stream, devsim::Family::Block, devsim::Family::Packet};
    size_t modelCount = 0;
    const devsim::ModelInfo* models = devsim::models(&modelCount);
    int number = 1;
    for (uint32_t dropEvery : {7u, 13u, 29u}) {
        int found = 0;
        for (devsim::Family family : families) {
            for (size_t m = 0; m < modelCount; ++m) {
                const devsim::ModelInfo& model = models[m];
                SCOPED_TRACE(testing::Message() << "drop every " << dropEvery << ", " << devsim::familyName(family)
                                                << " family, " << model.name);
                devsim::DeviceConfig config;
                config.family = family;
                config.model = &model;
                config.bitRate = 0;
                config.faults.dropEvery = dropEvery;
                // Declared before the port, so the port is destroyed first and cannot write to a
                // device that is gone. The port number goes up each time, so no line is used
                // twice.
                SimulatedDevice device(config, ports.attach(number));
                auto port = platform::openComPort(number++);
                ASSERT_TRUE(port);
                char name[11] = {};
                devsim::deviceNameOf(model, name);
                for (int attempt = 0; attempt < 2; ++attempt) {
                    // Without a fresh record, a second attempt could pass on the fields of the
                    // first. The purge matters too: a probe that finds bytes already waiting fails
                    // at once.
                    zelk::initialiseRecord(record);
                    port->purge(platform::kPurgeRxClear);
                    // Failing is allowed here; only a success with the wrong model is an error.
                    if (!zelk::probe(*port)) continue;
                    ++found;
                    EXPECT_STREQ(name, record.DeviceName);
                    EXPECT_EQ(model.capability, record.VoltsSpec);
                    // Bit 0 of the flags goes to ValueBoxOn and bit 1 to FixedRange. With flags 2
                    // and scale 0 the record must hold 0, 1 and a multiple of 1.
                    EXPECT_EQ(model.flags & 1, record.ValueBoxOn);
                    EXPECT_EQ((model.flags >> 1) & 1, record.FixedRange);
                    EXPECT_EQ(model.scale + 1, record.DisplayVoltageMultiple);
                }
            }
        }
        // Where whole replies get through, the device is still found.
        if (dropEvery == 29) {
            EXPECT_GT(found, 0);
        }
    }
}

TEST_F(PortSearch, AReplyOfAnUnknownModelIsTakenWhenItArrivesTwice) {
    // For an identified device, requests is the exact count; otherwise it is a number that must be
    // exceeded, as the probe goes on asking after the lone reply.
    struct Case { const char* name; int replies; bool identified; int requests; };
    const Case cases[] = {
        {"answered every time: the second reply confirms the first", 1 << 30, true, 2},
        {"answered once: never taken", 1, false, 20},
    };
    int number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelk::initialiseRecord(record);
        IdentDevice& d = device(number, Answer::Stream);
        d.modelCode = 0x25;  // "Zelk-62": not a model this system knows
        d.replies = c.replies;
        EXPECT_EQ(c.identified, zelk::openPort(number++, 2000000, false));
        if (c.identified) {
            EXPECT_STREQ("Zelk-62   ", record.DeviceName);
            EXPECT_EQ(1, record.AcqMode);
            EXPECT_EQ(c.requests, d.requests.load());
        } else {
            EXPECT_EQ(0, record.AcqMode);
            EXPECT_STREQ("Zelk-XXX  ", record.DeviceName);
            EXPECT_GT(d.requests.load(), c.requests);
        }
    }
}

TEST_F(PortSearch, PortWithBytesAlreadyWaitingFailsAtOnce) {
    IdentDevice& d = device(4, Answer::Stream);
    // Without a callback the line keeps what the host writes, so the last check can show that not
    // even a request was sent.
    const uint8_t chatter[] = {0x10, 0x20};
    // The bytes arrive after the open's purge, before the probe looks.
    d.line->setOnHostWrite(nullptr);
    auto port = platform::openComPort(4);
    ASSERT_TRUE(port);
    d.line->deviceWrite(chatter, sizeof chatter);
    const uint32_t start = platform::tickCount();
    EXPECT_FALSE(zelk::probe(*port));
    // A probe that listened would take its full second.
    EXPECT_LT(platform::tickCount() - start, 5u);
    EXPECT_TRUE(d.line->takeHostBytes().empty());
}

TEST_F(PortSearch, WrongAnswerSetsAcqModeZeroAndTheProbeListensOn) {
    IdentDevice& d = device(2, Answer::Wrong);
    // Set beforehand so that the 0 below shows the wrong answer has cleared it.
    record.AcqMode = 1;
    const uint32_t start = platform::tickCount();
    EXPECT_FALSE(zelk::openPort(2, 115200, false));
    EXPECT_EQ(0, record.AcqMode);
    EXPECT_GE(platform::tickCount() - start, 1000u);
    EXPECT_GT(d.requests.load(), 20);  // repeated every 20 ms for the whole second
    EXPECT_FALSE(d.line->isOpen());

    // A wrong answer followed by a right one still succeeds within the same second.
    IdentDevice& e = device(3, Answer::Wrong);
    e.line->setOnHostWrite(nullptr);
    int seen = 0;
    std::vector<uint8_t> pending;
    e.line->setOnHostWrite([&](const uint8_t* b, size_t n) {
        pending.insert(pending.end(), b, b + n);
        if (pending.size() < 6) return;
        const uint32_t ch = uint32_t(pending[2]) | uint32_t(pending[3]) << 8 | uint32_t(pending[4]) << 16 |
                            uint32_t(pending[5]) << 24;
        pending.clear();
        // The first two requests get a wrong answer and the third a right one. The probe must stop
        // asking then, so seen ends at exactly 3.
        e.answer = ++seen < 3 ? Answer::Wrong : Answer::Block;
        e.line->deviceWrite(e.reply(ch));
    });
    EXPECT_TRUE(zelk::openPort(3, 115200, false));
    EXPECT_EQ(2, record.AcqMode);
    EXPECT_EQ(3, seen);
}

TEST_F(PortSearch, RememberedPortIsTriedFirstAtAllThreeRates) {
    IdentDevice& remembered = device(3, Answer::Stream);
    remembered.rate = 115200;  // answers only at the last rate of the list
    IdentDevice& other = device(200, Answer::Stream);
    // 0xAA marks port 3 as remembered from an earlier find.
    record.PortMark[3] = 0xAA;
    ASSERT_TRUE(zelk::searchPorts());
    EXPECT_EQ(3, record.ComPort);
    EXPECT_EQ(115200, record.BaudRate);
    // The port is opened anew for each rate: it stays mute at the first two and answers at the
    // third, 115200. The other port, which would answer at any rate, is never reached.
    EXPECT_EQ(3, remembered.line->opens());
    EXPECT_EQ(0, other.line->opens());
    EXPECT_TRUE(zelk::g_link.deviceIdentified);
}

TEST_F(PortSearch, SecondPassFindsAndRemembersAnyPort) {
    IdentDevice& d = device(256, Answer::Block);
    ASSERT_TRUE(zelk::searchPorts());
    // The mark is kept under the same shortened number, so port 256 uses PortMark[0].
    EXPECT_EQ(0, record.ComPort);  // 0 stands for 256
    EXPECT_EQ(0xAA, record.PortMark[0]);
    EXPECT_EQ(2000000, record.BaudRate);
    // No port is marked, so this one is opened once, in the second pass, and answers at the first
    // rate tried, 2000000.
    EXPECT_EQ(1, d.line->opens());
}

TEST_F(PortSearch, EveryProbeFailsOnceTheStartupStageIsSet) {
    IdentDevice& d = device(7, Answer::Stream);
    record.StartupStage = 1;
    EXPECT_FALSE(zelk::searchPorts());
    // The probe gives up before it writes anything, so the device never hears a request.
    EXPECT_EQ(0, d.requests.load());
    EXPECT_FALSE(d.line->isOpen());
}

TEST_F(PortSearch, ReopenOfASilentPortEvery3Seconds) {
    IdentDevice& d = device(5, Answer::Stream);
    ASSERT_TRUE(zelk::searchPorts());
    ASSERT_EQ(1, d.line->opens());
    uint32_t lastReopen = 0;
    // Lets the 3 seconds between reopens pass first, so that the next two checks turn on
    // ClockConnectHardware alone: 100 is still enough, 99 is not.
    loop->advance(3000);
    record.ClockConnectHardware = 100;
    EXPECT_FALSE(zelk::reopenCheck(lastReopen));  // not yet silent for 12 s
    record.ClockConnectHardware = 99;
    ASSERT_TRUE(zelk::reopenCheck(lastReopen));
    EXPECT_EQ(platform::tickCount(), lastReopen);
    EXPECT_EQ(2, d.line->opens());
    // The count is still the one from the search.
    EXPECT_EQ(1, d.requests.load());  // reopened without a probe
    EXPECT_EQ(2000000u, d.line->bitRate());
    // The interval runs from the last reopen: 2,999 ms are too few, 3,000 are enough.
    loop->advance(2999);
    EXPECT_FALSE(zelk::reopenCheck(lastReopen));
    loop->advance(1);
    d.line->setAvailable(false);  // unplugged: the reopen fails and leaves no port
    // True means that a reopen was tried, not that it worked.
    EXPECT_TRUE(zelk::reopenCheck(lastReopen));
    // The port pointer is shared state, so it is read under its mutex.
    std::lock_guard lock(zelk::g_serial.mutex);
    EXPECT_EQ(nullptr, zelk::g_serial.port);
}

TEST_F(PortSearch, NoReopenBeforeAnyIdentification) {
    uint32_t lastReopen = 0;
    // 0 is far below the limit of 100, yet silence is not enough while no device has been
    // identified.
    record.ClockConnectHardware = 0;
    EXPECT_FALSE(zelk::reopenCheck(lastReopen));
}

using PortSearchLifecycle = testing_support::LinkFixtureWithPorts<platform::MemoryPortProvider>;

TEST_F(PortSearchLifecycle, ConnectComPortCAfterTheSearchWindowLeavesNoPortOpen) {
    init();  // no port yet: the start-up search ends empty-handed
    EXPECT_STREQ("ConnectCom ERR!", record.TraceText[3]);
    // The device is plugged in after the start-up search has failed, so there is something to
    // find. With the stage set, the probe must still refuse it unasked and the port must not stay
    // open.
    IdentDevice d;
    d.line = ports.attach(9);
    d.attach();
    record.StartupStage = 1;  // the search window has passed
    EXPECT_EQ(0, app.ConnectComPortC());
    EXPECT_FALSE(d.line->isOpen());
    EXPECT_EQ(0, d.requests.load());
}

TEST_F(PortSearchLifecycle, ExitWhileTheStartupSearchRunsEndsCleanly) {
    IdentDevice d;
    d.line = ports.attach(12);
    d.answer = Answer::Silent;  // every probe runs its full second
    d.attach();
    // Returns with the search still under way. The wait below holds until the first request is
    // out, so Exit arrives in the middle of a probe.
    initWithSearchRunning();
    while (d.requests.load() == 0) std::this_thread::yield();
    app.Exit();
    EXPECT_FALSE(d.line->isOpen());
    // An interrupted search leaves its own trace, distinct from the "ConnectCom ERR!" of one that
    // found nothing.
    EXPECT_STREQ("ConnectCom EXIT!", record.TraceText[3]);
}

TEST_F(PortSearchLifecycle, StartupSearchFindsTheDeviceAndCommitsTheSerialLink) {
    IdentDevice d;
    d.line = ports.attach(33);
    d.attach();
    init();
    EXPECT_EQ(1, record.LinkKind);
    // The successful search closes the search window itself; with the stage at 1, later probes
    // fail.
    EXPECT_EQ(1, record.StartupStage);
    EXPECT_EQ(33, record.ComPort);
    EXPECT_EQ(0xAA, record.PortMark[33]);
    EXPECT_STREQ("ConnectCom OK!", record.TraceText[3]);
    EXPECT_TRUE(d.line->isOpen());
    // Exit must close the port that the search left open for the link.
    app.Exit();
    EXPECT_FALSE(d.line->isOpen());
}
