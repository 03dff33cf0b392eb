#pragma once
// A program started by a test (a simulator): its first line of standard output is read
// with a time-out, and it is stopped by its process id with SIGTERM when the test ends.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace testing_support {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    /// Starts program with arguments; false when it cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& arguments) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
        return true;
    }

    /// The first line the program prints, or nothing within timeoutMs.
    std::optional<std::string> firstLine(int timeoutMs) {
        std::string line;
        const uint32_t start = platform::tickCount();
        while (platform::tickCount() - start < uint32_t(timeoutMs)) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char c;
            if (read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
        return std::nullopt;
    }

    /// SIGTERM and wait; nothing when not running.
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

    void signal(int number) {
        if (pid_ > 0) kill(pid_, number);
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace testing_support
