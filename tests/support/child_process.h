#pragma once
// A program started by a test (a simulator): its first line of standard output is read
// with a time-out, and it is stopped by its process id, with a signal and a bounded wait,
// and killed when the test ends without stopping it. Time is the real monotonic clock,
// whatever clock the test installed for the code under test.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        closeOutput();
    }

    /// Starts program with arguments, its standard output on a pipe and, when errorFile
    /// is given, its standard error into that file; false when it cannot start.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& errorFile = "") {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            if (!errorFile.empty()) {
                const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (err >= 0) dup2(err, STDERR_FILENO);
            }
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

    bool started() const { return pid_ > 0; }

    /// The first line the program prints, or nothing within timeoutMs.
    std::optional<std::string> firstLine(int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        for (int left; (left = msLeft(deadline)) > 0;) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) continue;
            char c;
            if (read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
        return std::nullopt;
    }

    void signal(int number) const {
        if (pid_ > 0) kill(pid_, number);
    }

    /// Waits at most timeoutMs for the program to end: its exit status (128 + the signal
    /// that ended it), or -1 while it still runs.
    int waitExit(int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                closeOutput();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (msLeft(deadline) == 0) return -1;
            usleep(5000);
        }
        return -1;
    }

    /// Sends the signal and waits at most timeoutMs; a program still running then is killed.
    /// The exit status, or -1 when it had to be killed or was not running.
    int stop(int number = SIGTERM, int timeoutMs = 3000) {
        if (pid_ <= 0) return -1;
        signal(number);
        const int status = waitExit(timeoutMs);
        if (status >= 0) return status;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        closeOutput();
        return -1;
    }

private:
    using Clock = std::chrono::steady_clock;
    static int msLeft(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? int(left) : 0;
    }
    void closeOutput() {
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace testing_support
