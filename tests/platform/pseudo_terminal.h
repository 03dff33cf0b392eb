#pragma once
// A pseudo-terminal for serial port tests: the test holds the master and plays the
// device; the slave path is what the port under test opens.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_test {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master_, 0);
        EXPECT_EQ(::grantpt(master_), 0);
        EXPECT_EQ(::unlockpt(master_), 0);
        char name[128];
        EXPECT_EQ(::ptsname_r(master_, name, sizeof name), 0);
        slavePath_ = name;
    }
    ~PseudoTerminal() { closeMaster(); }

    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    /// Reads what the slave side sent until `count` bytes arrived or 2 s passed.
    std::vector<uint8_t> readMaster(size_t count) {
        std::vector<uint8_t> bytes;
        while (bytes.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 2000) != 1) break;
            uint8_t buffer[256];
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

}  // namespace platform_test
