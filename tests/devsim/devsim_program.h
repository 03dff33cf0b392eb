#pragma once
// zelk-devsim started as a child process for the program tests: its first output line
// (the ready line) is waited for with a bound, and the program is stopped by its
// process id. The path comes from the build (ZELK_DEVSIM_PATH).

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace devsimprogram {

class Program {
public:
    explicit Program(std::vector<std::string> args) : args_(std::move(args)) {
        int out[2];
        if (pipe(out) != 0) return;
        std::string path = ZELK_DEVSIM_PATH;
        std::vector<char*> argv{path.data()};
        for (auto& a : args_) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        stdout_ = out[0];
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0) close(stdout_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }

    /// The first line of standard output, waited for at most timeoutMs; empty on time-out.
    std::string firstLine(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{stdout_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
            char c;
            if (read(stdout_, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
    }
    void signal(int sig) const {
        if (pid_ > 0) kill(pid_, sig);
    }
    /// Sends sig and waits at most timeoutMs for the exit: the exit status, or -1.
    int stop(int sig, int timeoutMs) {
        signal(sig);
        return waitExit(timeoutMs);
    }
    int waitExit(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(5000);
        }
        return -1;
    }

private:
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    int stdout_ = -1;
};

/// Where a bridge's ready line says it listens.
struct ReadyLine {
    std::string address;
    uint16_t dataPort = 0;
    uint16_t controlPort = 0;
};

/// Parses "bridge A data A:P control A:P"; false for anything else.
inline bool parseReadyLine(const std::string& line, ReadyLine* out) {
    char a[32] = {}, d[32] = {}, c[32] = {};
    unsigned dp = 0, cp = 0;
    if (std::sscanf(line.c_str(), "bridge %31s data %31[^:]:%u control %31[^:]:%u", a, d, &dp, c, &cp) != 5) return false;
    if (std::string(a) != d || std::string(a) != c || dp == 0 || cp == 0 || dp > 65535 || cp > 65535) return false;
    *out = {a, static_cast<uint16_t>(dp), static_cast<uint16_t>(cp)};
    return true;
}

}  // namespace devsimprogram
