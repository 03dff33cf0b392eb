// zelk-devsim itself, in real time: started on a pseudo-terminal, it prints the slave's
// path, answers an identification request there, hangs up on request and ends cleanly on
// SIGTERM. Every wait is bounded; the program is stopped by its process id.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/zelk_ident_mix.h"
#include "devsim/devsim_program.h"

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

using devsimprogram::Program;

int openRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B2000000);
    cfsetospeed(&t, B2000000);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Reads until n bytes arrived or timeoutMs passed.
std::vector<uint8_t> readBytes(int fd, size_t n, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, msLeft(deadline)) <= 0) break;
        uint8_t buf[256];
        const ssize_t k = read(fd, buf, sizeof buf);
        if (k <= 0) break;
        got.insert(got.end(), buf, buf + k);
    }
    return got;
}

std::vector<uint8_t> identRequest(uint32_t c) {
    return {0xFF, 0x05, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
}

void expectReply(const std::vector<uint8_t>& got, uint32_t challenge, zelk_ident::Variant v, uint8_t type) {
    ASSERT_GE(got.size(), 12u);
    EXPECT_EQ(got[0], 0xFF);
    EXPECT_EQ(got[1], type);
    const uint32_t answer = got[2] | (got[3] << 8) | (got[4] << 16) | (uint32_t(got[5]) << 24);
    EXPECT_EQ(answer, zelk_ident::mix(challenge, v));
}

TEST(ZelkDevsimProgram, AnswersOnItsPtyAndEndsOnSigterm) {
    Program p({"--pty", "--family", "block", "--model", "Zelk-81"});
    ASSERT_TRUE(p.started());
    const std::string path = p.firstLine(3000);
    ASSERT_FALSE(path.empty());
    const int fd = openRaw(path);
    ASSERT_GE(fd, 0) << path;
    const auto request = identRequest(0x11223344);
    ASSERT_EQ(write(fd, request.data(), request.size()), 6);
    const auto got = readBytes(fd, 12, 2000);
    expectReply(got, 0x11223344, zelk_ident::Variant::Block, 0x0B);
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(got[6], 0x17);  // Zelk-81
    close(fd);
    EXPECT_EQ(p.stop(SIGTERM, 2000), 0);
}

TEST(ZelkDevsimProgram, HangsUpTheHostAndServesTheReopenedPort) {
    Program p({"--pty", "--family", "packet"});
    ASSERT_TRUE(p.started());
    const std::string path = p.firstLine(3000);
    ASSERT_FALSE(path.empty());
    const int fd = openRaw(path);
    ASSERT_GE(fd, 0);
    // SIGUSR1 hangs up at once: the host's descriptor then reports a hang-up and reads 0.
    p.signal(SIGUSR1);
    pollfd pf{fd, POLLIN, 0};
    ASSERT_EQ(poll(&pf, 1, 2000), 1);
    EXPECT_TRUE(pf.revents & POLLHUP);
    uint8_t b;
    EXPECT_EQ(read(fd, &b, 1), 0);
    close(fd);

    const int again = openRaw(path);
    ASSERT_GE(again, 0);
    const auto request = identRequest(0x01020304);
    ASSERT_EQ(write(again, request.data(), request.size()), 6);
    expectReply(readBytes(again, 16, 2000), 0x01020304, zelk_ident::Variant::Stream, 0x0F);
    close(again);
    EXPECT_EQ(p.stop(SIGINT, 2000), 0);
}

TEST(ZelkDevsimProgram, BadOptionsExitWithCode2) {
    Program p({"--pty", "--family", "serial"});
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.waitExit(2000), 2);
}

}  // namespace
