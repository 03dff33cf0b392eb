// COM port numbers through the default provider: termios ports on the port map taken
// from NORVI_PORT_MAP, here pointing at a pseudo-terminal. The map is resolved once per
// process, at the first open, so this is the only test of the suite that opens through
// the default provider.
#include "platform/serial_port.h"

#include <stdlib.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/memory_port.h"
#include "platform/port_map.h"
#include "pseudo_terminal.h"

namespace {

TEST(SerialPort, DefaultProviderOpensTheMappedTerminalOnly) {
    static platform_test::PseudoTerminal pty;  // the map keeps its path for the whole process
    ::setenv(platform::kPortMapVariable, ("9=" + pty.slavePath() + ",4=/nonexistent/tty").c_str(), 1);

    platform::MemoryPortProvider memory;
    memory.attach(9);
    platform::installSerialPortProvider(&memory);
    platform::installSerialPortProvider(nullptr);  // back to the default provider

    auto port = platform::openComPort(9);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->configure(2000000));
    const uint8_t byte = 0xA5;
    ASSERT_EQ(port->write(&byte, 1), 1);
    EXPECT_EQ(pty.readMaster(1), std::vector<uint8_t>{0xA5});
    EXPECT_EQ(platform::openComPort(4), nullptr);  // mapped, but the device is not there
    EXPECT_EQ(platform::openComPort(8), nullptr);  // not mapped

    // With the reason: the device tried and its open's errno.
    const platform::PortOpenResult missing = platform::openComPortWithReason(4);
    EXPECT_EQ(nullptr, missing.port);
    EXPECT_EQ("/nonexistent/tty", missing.device);
    EXPECT_EQ(ENOENT, missing.error);
    const platform::PortOpenResult unmapped = platform::openComPortWithReason(8);
    EXPECT_EQ(nullptr, unmapped.port);
    EXPECT_EQ("", unmapped.device);
    EXPECT_EQ(0, unmapped.error);
    port.reset();
    const platform::PortOpenResult opened = platform::openComPortWithReason(9);
    EXPECT_NE(nullptr, opened.port);
    EXPECT_EQ(pty.slavePath(), opened.device);
    EXPECT_EQ(0, opened.error);
    ::unsetenv(platform::kPortMapVariable);
}

}  // namespace
