// The termios port on a pseudo-terminal: the test holds the master and plays the device.
#include "platform/termios_port.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "pseudo_terminal.h"

namespace {

using platform::SerialPort;
using platform_test::PseudoTerminal;

// Polls cond every millisecond for 2 s at most: the pty moves bytes on a kernel worker.
bool eventually(const std::function<bool()>& cond) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition comes before the deadline check, so it is tried at least once, and one that
    // already holds costs no sleep.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A port without a status gives UINT32_MAX, which matches none of the small counts expected here,
// so the check fails instead of reading an empty optional.
uint32_t inQueue(SerialPort& port) {
    auto status = port.status();
    return status ? status->inQueue : UINT32_MAX;
}

class TermiosPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = platform::openTermiosPort(pty.slavePath());
        ASSERT_NE(port, nullptr);
    }
    // The write must take all bytes in one call, since the tests then wait for exactly that many
    // in the port's input queue.
    void deviceSends(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::write(pty.master(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Declared before the port, so it exists when SetUp needs its path and is destroyed after the
    // port: the port closes while the master is still open.
    PseudoTerminal pty;
    std::unique_ptr<SerialPort> port;
};

TEST_F(TermiosPortTest, ConfiguresRaw8N1At2MbitWithoutFlowControl) {
    ASSERT_TRUE(port->configure(2000000));
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.master(), &tio), 0);  // on a master this reads the slave's settings
    EXPECT_EQ(::cfgetospeed(&tio), speed_t{B2000000});
    EXPECT_EQ(::cfgetispeed(&tio), speed_t{B2000000});
    // CSIZE masks a field of several bits, so the whole field is compared with CS8 rather than one
    // bit tested.
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // CLOCAL makes the port ignore the modem control lines and CREAD turns the receiver on.
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    // Each of these flags changes, drops or acts on input: ICRNL turns CR into LF, and ISTRIP
    // clears the top bit, so that 0xFF would arrive as 0x7F.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP | BRKINT), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    // With both VMIN and VTIME at 0 a read returns at once with what is queued, or with 0 when
    // nothing is.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

TEST_F(TermiosPortTest, AcceptsStandardRatesOnly) {
    struct Case {
        uint32_t bitRate;
        bool accepted;
        speed_t speed;
    };
    // The speed column counts for accepted rates only. Rate 0 is among the refusals because B0
    // asks termios to hang up the line.
    const Case cases[] = {
        {115200, true, B115200}, {1000000, true, B1000000}, {4000000, true, B4000000}, {9600, true, B9600},
        {0, false, 0},           {12345, false, 0},         {2000001, false, 0},       {4500000, false, 0},
    };
    for (const Case& c : cases) {
        // Each round starts again from 2 Mbit/s, so a refused rate can be told from one that was
        // set: after 12345 the speed must still read B2000000.
        ASSERT_TRUE(port->configure(2000000));
        EXPECT_EQ(port->configure(c.bitRate), c.accepted) << c.bitRate;
        termios tio{};
        ASSERT_EQ(::tcgetattr(pty.master(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), c.accepted ? c.speed : speed_t{B2000000}) << c.bitRate;  // a refusal changes nothing
    }
}

TEST_F(TermiosPortTest, BytesTravelBothWaysUnchanged) {
    ASSERT_TRUE(port->configure(2000000));
    // Bytes a cooked terminal would change: CR, LF, XON/XOFF, interrupt, 0xFF.
    const std::vector<uint8_t> request = {0xFF, 0x0D, 0x0A, 0x11, 0x13, 0x03, 0x00, 0x7F};
    ASSERT_EQ(port->write(request.data(), request.size()), static_cast<long>(request.size()));
    EXPECT_EQ(pty.readMaster(request.size()), request);

    const std::vector<uint8_t> reply = {0xFF, 0x0B, 0x0D, 0x0A, 0x04, 0x1A, 0x11, 0x13, 0x80};
    deviceSends(reply);
    // All nine bytes must be queued before the reads start, or the counts below would depend on
    // how fast the kernel delivers.
    ASSERT_TRUE(eventually([&] { return inQueue(*port) == reply.size(); }));
    std::vector<uint8_t> got(32);
    // The first read takes 4 of the 9 waiting bytes. The second has room for 28 and returns the
    // remaining 5, so n ends at 9.
    long n = port->read(got.data(), 4);
    ASSERT_EQ(n, 4);
    n += port->read(got.data() + 4, got.size() - 4);
    got.resize(static_cast<size_t>(n));
    EXPECT_EQ(got, reply);
    EXPECT_EQ(port->read(got.data(), 1), 0);  // nothing waiting: 0 at once, not an error
    EXPECT_EQ(port->status()->inQueue, 0u);
}

TEST_F(TermiosPortTest, PurgingInputEmptiesTheInputQueue) {
    ASSERT_TRUE(port->configure(1000000));
    deviceSends({1, 2, 3, 4, 5});
    // The bytes must have arrived before the purge, or they could come in after it and spoil the
    // count of 0.
    ASSERT_TRUE(eventually([&] { return inQueue(*port) == 5; }));
    EXPECT_TRUE(port->purge(platform::kPurgeTxAbort | platform::kPurgeTxClear));
    EXPECT_EQ(inQueue(*port), 5u);  // an output purge leaves the input alone
    EXPECT_TRUE(port->purge(platform::kPurgeRxAbort | platform::kPurgeRxClear));
    EXPECT_EQ(inQueue(*port), 0u);
    uint8_t byte;
    EXPECT_EQ(port->read(&byte, 1), 0);
}

TEST_F(TermiosPortTest, DtrOnAPseudoTerminalFailsHarmlessly) {
    ASSERT_TRUE(port->configure(2000000));
    EXPECT_FALSE(port->setDtr(true));
    EXPECT_FALSE(port->setDtr(false));
    // The refused DTR calls must leave the port working, so a write and a status request follow
    // them.
    const uint8_t byte = 0x5A;
    ASSERT_EQ(port->write(&byte, 1), 1);
    EXPECT_EQ(pty.readMaster(1), std::vector<uint8_t>{0x5A});
    EXPECT_TRUE(port->status().has_value());
}

TEST_F(TermiosPortTest, APseudoTerminalCountsNoLineErrors) {
    // Its driver keeps no error counts: nothing to report, which is not "no errors".
    EXPECT_FALSE(port->takeLineErrors().has_value());
}

TEST_F(TermiosPortTest, FullOutputAcceptsZeroBytesInsteadOfBlocking) {
    ASSERT_TRUE(port->configure(2000000));
    std::vector<uint8_t> chunk(4096, 0x55);
    long accepted = 0;
    // Starting at -1 lets the loop begin, since 0 is the value that ends it.
    long last = -1;
    // The bound of 1024 chunks of 4096 bytes, 4 MiB in all, ends the loop even if the port never
    // reports a full queue, and the check for 0 then fails.
    for (int i = 0; i < 1024 && last != 0; ++i) {  // the device never reads: the queue fills up
        last = port->write(chunk.data(), chunk.size());
        // A chunk may be taken in part. Only a negative result is an error.
        ASSERT_GE(last, 0);
        accepted += last;
    }
    EXPECT_EQ(last, 0);
    EXPECT_GT(accepted, 0);
    // A full queue must not be mistaken for a lost device.
    EXPECT_TRUE(port->status().has_value());
}

// Both ways a pseudo-terminal plays an unplugged adapter; apply() is false when the
// test may not do it here.
struct HangUp {
    // Also the suffix of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::function<bool(PseudoTerminal&, int slave)> apply;
};

class TermiosPortHangUpTest : public ::testing::TestWithParam<HangUp> {};

TEST_P(TermiosPortHangUpTest, HungUpPortIsUnreadableForGoodAndNeverSpins) {
    PseudoTerminal pty;
    // A second descriptor on the slave, for the way that hangs up from the slave side. O_NOCTTY
    // keeps the terminal from becoming the controlling one, whose hang-up would send SIGHUP.
    int otherSlave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(otherSlave, 0);
    auto port = platform::openTermiosPort(pty.slavePath());
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->configure(2000000));
    ASSERT_TRUE(port->status().has_value());

    // The result is kept so that the extra descriptor is closed before a skip leaves the function.
    bool applied = GetParam().apply(pty, otherSlave);
    ::close(otherSlave);
    if (!applied) GTEST_SKIP() << "TIOCVHANGUP needs CAP_SYS_ADMIN";

    EXPECT_FALSE(port->status().has_value());
    uint8_t buffer[16];
    // Every read must give -1. A 0 means that nothing is waiting, and a caller would go on polling
    // a dead port.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(port->read(buffer, sizeof buffer), -1);
    EXPECT_EQ(port->write(buffer, 1), -1);
    EXPECT_FALSE(port->status().has_value());
}

INSTANTIATE_TEST_SUITE_P(Ways, TermiosPortHangUpTest,
                         ::testing::Values(HangUp{"masterClosed",
                                                  [](PseudoTerminal& pty, int) {
                                                      // Closing the master hangs up the slave. closeMaster
                                                      // sets the descriptor to -1, so the destructor does
                                                      // not close it again.
                                                      pty.closeMaster();
                                                      return true;
                                                  }},
                                           HangUp{"vhangup",
                                                  [](PseudoTerminal&, int slave) {
                                                      // Here the master stays open, so the port has to
                                                      // notice a hang-up of the slave alone. A refused
                                                      // ioctl makes the test skip.
                                                      return ::ioctl(slave, TIOCVHANGUP) == 0;
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TermiosPort, HangUpSeenFirstByARead) {
    PseudoTerminal pty;
    auto port = platform::openTermiosPort(pty.slavePath());
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->configure(115200));
    // No status request comes between the hang-up and the read, so the read has to find the loss
    // by itself.
    pty.closeMaster();
    uint8_t byte;
    EXPECT_EQ(port->read(&byte, 1), -1);  // a zero-byte read that poll shows to be a hang-up
    EXPECT_FALSE(port->status().has_value());
}

TEST(TermiosPort, AFailedOpenTellsWhy) {
    // Starting at -1 shows that the call writes the value. The successful open below must likewise
    // replace the ENOENT left here with 0.
    int error = -1;
    EXPECT_EQ(platform::openTermiosPort("/nonexistent/ttyUSB0", &error), nullptr);
    EXPECT_EQ(ENOENT, error);
    PseudoTerminal pty;
    EXPECT_NE(platform::openTermiosPort(pty.slavePath(), &error), nullptr);
    EXPECT_EQ(0, error);
}

TEST(TermiosPort, ADeviceThisUserMayNotOpenIsRefusedForPermission) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may open any device";
    PseudoTerminal pty;
    // Mode 0 takes access from the owner too, but the superuser passes permission checks, hence
    // the skip above.
    ASSERT_EQ(0, ::chmod(pty.slavePath().c_str(), 0));
    int error = 0;
    EXPECT_EQ(platform::openTermiosPort(pty.slavePath(), &error), nullptr);
    EXPECT_EQ(EACCES, error);
}

TEST(TermiosPort, RefusesWhatIsNotATerminal) {
    // mkstemp writes the final name over the six X characters, so this has to be a writable array.
    char scratch[] = "/tmp/termios_port_test_XXXXXX";
    int fd = ::mkstemp(scratch);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(platform::openTermiosPort(scratch), nullptr);
    // A character device that is no terminal: being a device is not enough.
    EXPECT_EQ(platform::openTermiosPort("/dev/null"), nullptr);
    EXPECT_EQ(platform::openTermiosPort(std::string(scratch) + ".missing"), nullptr);
    std::remove(scratch);
}

}  // namespace
