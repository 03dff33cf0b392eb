// zelk-devsim itself, in real time: started on a pseudo-terminal, it prints the slave's
// path, answers an identification request there, hangs up on request and ends cleanly on
// SIGTERM. Every wait is bounded; the program is stopped by its process id.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/zelk_ident_mix.h"
#include "devsim/devsim_program.h"
#include "support/temp_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stops at 0 once the deadline has passed: poll takes a negative timeout as no limit and could
// then wait for ever, while 0 makes it look once and return.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

using devsimprogram::Program;

// Opens the path as a host would and gives -1 when it leads nowhere, which several tests expect.
// O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
int openRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    // Without raw mode the terminal would hold a reply back until a newline came and would echo
    // its bytes to the program as if the host had sent them.
    cfmakeraw(&t);
    cfsetispeed(&t, B2000000);
    cfsetospeed(&t, B2000000);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Reads until n bytes arrived or timeoutMs passed.
std::vector<uint8_t> readBytes(int fd, size_t n, int timeoutMs) {
    // One deadline covers the whole read, so bytes that trickle in do not extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        // A timeout or an error ends the read with what has arrived, so callers must check the
        // size. The result can also be longer than n, since a read takes up to 256 bytes.
        if (poll(&p, 1, msLeft(deadline)) <= 0) break;
        uint8_t buf[256];
        const ssize_t k = read(fd, buf, sizeof buf);
        if (k <= 0) break;
        got.insert(got.end(), buf, buf + k);
    }
    return got;
}

// The challenge goes low byte first: 0x11223344 becomes FF 05 44 33 22 11.
std::vector<uint8_t> identRequest(uint32_t c) {
    return {0xFF, 0x05, uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
}

void expectReply(const std::vector<uint8_t>& got, uint32_t challenge, zelk_ident::Variant v, uint8_t type) {
    // A failed ASSERT leaves only this helper; the calling test goes on and has to check the size
    // itself before it indexes further.
    ASSERT_GE(got.size(), 12u);
    EXPECT_EQ(got[0], 0xFF);
    EXPECT_EQ(got[1], type);
    // The top byte is widened to unsigned first, since shifting a promoted int by 24 could reach
    // the sign bit.
    const uint32_t answer = got[2] | (got[3] << 8) | (got[4] << 16) | (uint32_t(got[5]) << 24);
    EXPECT_EQ(answer, zelk_ident::mix(challenge, v));
}

TEST(ZelkDevsimProgram, AnswersOnItsPtyAndEndsOnSigterm) {
    Program p({"--pty", "--family", "block", "--model", "Zelk-81"}, "com1");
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
    Program p({"--pty", "--family", "packet"}, "com1");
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
    // The packet family answers with the Stream variant, but in 16 bytes of type 0x0F.
    expectReply(readBytes(again, 16, 2000), 0x01020304, zelk_ident::Variant::Stream, 0x0F);
    close(again);
    EXPECT_EQ(p.stop(SIGINT, 2000), 0);
}

TEST(ZelkDevsimProgram, TheLinkLeadsToTheTerminalOnlyWhileTheProgramRuns) {
    struct Case {
        const char* name;
        int signal;
    };
    // However the program ends, the link leads nowhere afterwards: a host that reopens it
    // never reaches a terminal that got the pseudo-terminal's number since.
    for (const Case& c : {Case{"ended by SIGTERM", SIGTERM}, Case{"killed", SIGKILL}}) {
        SCOPED_TRACE(c.name);
        // A new folder for each case: the program refuses a link that already exists, and a killed
        // run may leave its own behind.
        testing_support::TempDir dir;
        const std::string link = dir.file("com3");
        Program p({"--pty", "--link", link});
        ASSERT_EQ(p.firstLine(3000), link);
        const int fd = openRaw(link);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(isatty(fd));
        close(fd);
        p.stop(c.signal, 2000);
        // SIGKILL gives the program no chance to tidy up, yet opening the link must fail here too.
        EXPECT_LT(openRaw(link), 0);
    }
}

TEST(ZelkDevsimProgram, APathMappedToTheProgramNeverReachesATerminalThatReusedItsNumber) {
    Program p({"--pty"}, "com1");
    const std::string mapped = p.firstLine(3000);  // what a test puts in its port map
    const int fd = openRaw(mapped);
    ASSERT_GE(fd, 0);
    // The terminal's real path has to be read while the descriptor is open; mapped is a different
    // path that leads to it.
    const std::string terminal = ttyname(fd);
    close(fd);
    p.stop(SIGKILL, 2000);
    // Another program's terminal gets the freed number (the kernel hands out the lowest).
    std::vector<int> others;
    bool reused = false;
    for (int i = 0; i < 16 && !reused; ++i) {
        const int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(m, 0);
        // Each master stays open until the end, so the next one gets another number. Closing it at
        // once would hand out the same number again.
        others.push_back(m);
        char name[64];
        reused = grantpt(m) == 0 && unlockpt(m) == 0 && ptsname_r(m, name, sizeof name) == 0 && terminal == name;
    }
    if (reused) {
        const int stray = openRaw(mapped);
        EXPECT_LT(stray, 0) << mapped << " reached " << terminal << ", another terminal now";
        if (stray >= 0) close(stray);
    }
    for (int m : others) close(m);
    // If none of the 16 terminals got the old number, nothing was tested, so the test is skipped
    // rather than passed.
    if (!reused) GTEST_SKIP() << "no terminal took " << terminal << " again";
}

TEST(ZelkDevsimProgram, ALinkThatExistsIsRefused) {
    testing_support::TempDir dir;
    const std::string link = dir.file("com3");
    ASSERT_EQ(0, symlink("/dev/null", link.c_str()));
    Program p({"--pty", "--link", link});
    // Exit code 1 is a failure to set up; bad options give 2.
    EXPECT_EQ(p.waitExit(2000), 1);
    char target[64] = {};
    // readlink adds no terminator. The zeroed array and the byte held back supply it.
    EXPECT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ("/dev/null", target);
}

TEST(ZelkDevsimProgram, ThePrivateFolderGoesWithTheProgram) {
    Program p({"--pty"}, "com1");
    const std::string link = p.firstLine(3000);
    ASSERT_FALSE(link.empty());
    struct stat folder {};
    ASSERT_EQ(0, stat(link.substr(0, link.rfind('/')).c_str(), &folder));
    // Only the owner may enter the folder that holds the link.
    EXPECT_EQ(0700u, folder.st_mode & 0777);
    EXPECT_EQ(p.stop(SIGTERM, 2000), 0);
    EXPECT_NE(0, stat(link.substr(0, link.rfind('/')).c_str(), &folder));
}

TEST(ZelkDevsimProgram, BadOptionsExitWithCode2) {
    Program p({"--pty", "--family", "serial"});
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.waitExit(2000), 2);
}

}  // namespace
