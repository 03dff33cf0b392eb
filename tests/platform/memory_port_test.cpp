// In-memory serial lines, opened through the COM port provider as the link library does.
#include "platform/memory_port.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/virtual_loop.h"

namespace {

using platform::DtrChange;
using platform::MemoryPortProvider;
using platform::MemorySerialLine;

// Attaches a line as port 7 and installs its provider, so that openComPort(7) reaches it. The
// tests then hold both sides: the port is the host's end, and the line plays the device and shows
// what the host did.
class MemoryPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        line = provider.attach(7);
        platform::installSerialPortProvider(&provider);
    }
    void TearDown() override { platform::installSerialPortProvider(nullptr); }

    platform::VirtualLoop loop{100};  // DTR changes are stamped with its tick count
    MemoryPortProvider provider;
    std::shared_ptr<MemorySerialLine> line;
};

TEST_F(MemoryPortTest, OneOpenPortPerLineAndOnlyAttachedNumbers) {
    auto port = platform::openComPort(7);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(line->isOpen());
    EXPECT_EQ(platform::openComPort(7), nullptr);  // busy
    EXPECT_EQ(platform::openComPort(6), nullptr);  // nothing attached
    port.reset();
    EXPECT_FALSE(line->isOpen());
    // This port is a temporary that closes at the end of the statement, so the refusal after
    // setAvailable(false) is not due to a busy line.
    EXPECT_NE(platform::openComPort(7), nullptr);
    // Refused attempts do not count: of the four calls for 7 and 6 so far, the two that returned a
    // port make 2.
    EXPECT_EQ(line->opens(), 2);

    line->setAvailable(false);
    EXPECT_EQ(platform::openComPort(7), nullptr);
    EXPECT_EQ(line->opens(), 2);
}

TEST_F(MemoryPortTest, NumbersOutsideOneTo256AreNeverAsked) {
    // Lines are attached at 0 and 257 first, so the null results come from the range of port
    // numbers and not from an empty slot.
    provider.attach(0);
    provider.attach(257);
    EXPECT_EQ(platform::openComPort(0), nullptr);
    EXPECT_EQ(platform::openComPort(257), nullptr);
    EXPECT_EQ(platform::openComPort(-1), nullptr);
    provider.attach(256);
    EXPECT_NE(platform::openComPort(256), nullptr);
}

TEST_F(MemoryPortTest, DtrEdgesAreRecordedWithTheirTicks) {
    auto port = platform::openComPort(7);
    ASSERT_TRUE(port->configure(2000000));  // already low: no edge
    loop.advance(30);
    EXPECT_TRUE(port->setDtr(true));
    loop.advance(30);
    EXPECT_TRUE(port->setDtr(true));  // no change, no edge
    loop.advance(2000);
    EXPECT_TRUE(port->setDtr(false));
    loop.advance(10);
    EXPECT_TRUE(port->setDtr(true));
    loop.advance(10);
    EXPECT_TRUE(port->configure(115200));  // configuring lowers DTR
    // The ticks start at 100: raised after 30 at 130, raised again at 160 without an entry,
    // lowered at 2160, raised at 2170, and lowered by configure at 2180.
    EXPECT_EQ(line->dtrChanges(), (std::vector<DtrChange>{{130, true}, {2160, false}, {2170, true}, {2180, false}}));
    EXPECT_FALSE(line->dtr());
    EXPECT_EQ(line->bitRate(), 115200u);
}

TEST_F(MemoryPortTest, PurgeCountsAndClearsInputOnlyWhenAsked) {
    auto port = platform::openComPort(7);
    line->deviceWrite({1, 2, 3, 4, 5});
    // The two transmit flags leave the five input bytes alone, yet the call still counts as a
    // purge, which is why two are expected at the end.
    EXPECT_TRUE(port->purge(platform::kPurgeTxAbort | platform::kPurgeTxClear));
    EXPECT_EQ(port->status()->inQueue, 5u);
    EXPECT_TRUE(port->purge(platform::kPurgeRxClear));
    EXPECT_EQ(port->status()->inQueue, 0u);
    EXPECT_EQ(line->purges(), 2);
}

TEST_F(MemoryPortTest, StatusShowsQueuesAndTheFaultSwitches) {
    auto port = platform::openComPort(7);
    line->deviceWrite({9, 8, 7, 6});
    auto status = port->status();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->inQueue, 4u);
    EXPECT_EQ(status->outQueue, 0u);
    // The output figure is whatever the test sets; nothing has been written to the port.
    line->setOutputQueued(3);
    EXPECT_EQ(port->status()->outQueue, 3u);
    line->setStatusReadable(false);
    EXPECT_FALSE(port->status().has_value());
    line->setStatusReadable(true);
    EXPECT_TRUE(port->status().has_value());
}

TEST_F(MemoryPortTest, ReadsTakeBytesInOrderAndWritesReachTheDevice) {
    auto port = platform::openComPort(7);
    line->deviceWrite({0xFF, 0x0B, 0x01, 0x02});
    uint8_t buffer[8] = {};
    ASSERT_EQ(port->read(buffer, 3), 3);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), (std::vector<uint8_t>{0xFF, 0x0B, 0x01}));
    // Three of the four bytes are gone, so a read with room for eight returns the one that is
    // left. A short count is normal, and 0 means an empty queue.
    ASSERT_EQ(port->read(buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(port->read(buffer, sizeof buffer), 0);

    const uint8_t request[] = {0xFF, 0x09, 0x10};
    EXPECT_EQ(port->write(request, 2), 2);
    EXPECT_EQ(port->write(request + 2, 1), 1);
    // The device side gets both writes joined in order, and taking them empties the store.
    EXPECT_EQ(line->takeHostBytes(), (std::vector<uint8_t>{0xFF, 0x09, 0x10}));
    EXPECT_TRUE(line->takeHostBytes().empty());
}

TEST_F(MemoryPortTest, AReadLimitShowsAndHandsOverTheQueueInPieces) {
    auto port = platform::openComPort(7);
    // The limit caps both the reported queue and a single read. Five bytes therefore show as 3,
    // and after that read as the remaining 2.
    line->setReadLimit(3);
    line->deviceWrite({1, 2, 3, 4, 5});
    EXPECT_EQ(port->status()->inQueue, 3u);
    uint8_t buffer[8] = {};
    ASSERT_EQ(port->read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(port->status()->inQueue, 2u);
    ASSERT_EQ(port->read(buffer, sizeof buffer), 2);
    EXPECT_EQ(buffer[1], 5);
    // A limit of 0 means no limit: the queue was emptied above, so all seven new bytes show at
    // once.
    line->setReadLimit(0);
    line->deviceWrite(std::vector<uint8_t>(7, 9));
    EXPECT_EQ(port->status()->inQueue, 7u);
}

TEST_F(MemoryPortTest, LineErrorsAreTakenOnce) {
    auto port = platform::openComPort(7);
    auto none = port->takeLineErrors();
    ASSERT_TRUE(none);
    EXPECT_EQ(0u, none->overruns + none->framing);
    line->addLineErrors(3, 1);
    line->addLineErrors(2, 0);
    // Errors add up until they are taken, 3 + 2 overruns and 1 + 0 framing errors; taking them
    // sets the counts back to zero.
    auto taken = port->takeLineErrors();
    ASSERT_TRUE(taken);
    EXPECT_EQ(5u, taken->overruns);
    EXPECT_EQ(1u, taken->framing);
    EXPECT_EQ(0u, port->takeLineErrors()->overruns);
}

TEST_F(MemoryPortTest, DeviceMayAnswerFromInsideTheWriteCallback) {
    auto port = platform::openComPort(7);
    std::vector<size_t> chunks;
    line->setOnHostWrite([&](const uint8_t* bytes, size_t count) {
        chunks.push_back(count);
        // The line is unlocked here: the device may use it at once.
        std::vector<uint8_t> echo(bytes, bytes + count);
        // The echo enters the input queue while write() is still running, so all six bytes are
        // waiting when it returns.
        line->deviceWrite(echo);
        EXPECT_TRUE(line->isOpen());
    });
    const uint8_t request[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(port->write(request, 6), 6);
    EXPECT_EQ(chunks, std::vector<size_t>{6});
    EXPECT_EQ(port->status()->inQueue, 6u);
}

TEST_F(MemoryPortTest, DeviceThreadAndHostThreadShareTheLine) {
    auto port = platform::openComPort(7);
    constexpr int kBytes = 2000;
    std::thread device([&] {
        // The cast keeps the low eight bits, so 255 is followed by 0. The check at the end uses
        // the same cast, which makes a lost or swapped byte visible.
        for (int i = 0; i < kBytes; ++i) line->deviceWrite({static_cast<uint8_t>(i)});
    });
    std::vector<uint8_t> got;
    // read() returns 0 while the device thread has nothing ready, so the loop polls. The cap on
    // spins ends the test with a failure instead of a hang if bytes go missing.
    for (int spins = 0; got.size() < kBytes && spins < 10000000; ++spins) {
        uint8_t buffer[64];
        long n = port->read(buffer, sizeof buffer);
        got.insert(got.end(), buffer, buffer + n);
    }
    device.join();
    ASSERT_EQ(got.size(), size_t{kBytes});
    for (int i = 0; i < kBytes; ++i) ASSERT_EQ(got[i], static_cast<uint8_t>(i));
}

}  // namespace
