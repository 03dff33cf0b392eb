// main() of every test suite: before any test runs, the network library is pointed at
// loopback and the COM port map is emptied, so that no test can reach a real network or
// a real serial device. A variable already set by the caller is kept.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("NORVI_NET_BROADCAST", "127.0.0.1", 0);
    setenv("NORVI_NET_LOCAL", "127.0.0.1", 0);
    setenv("NORVI_PORT_MAP", "", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
