#pragma once
// zelk-devsim started as a child process for the program tests: its first output line
// (the ready line) is waited for with a bound, and the program is stopped by its
// process id. The path comes from the build (ZELK_DEVSIM_PATH).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace devsimprogram {

/// zelk-devsim with the given arguments, started at once; with a link name, its
/// pseudo-terminal is reached through a link of that name in the program's private folder.
class Program : public testing_support::ChildProcess {
public:
    explicit Program(std::vector<std::string> args, const std::string& linkName = "") {
        if (!linkName.empty()) {
            args.push_back("--link");
            args.push_back(privatePath(linkName));
        }
        start(ZELK_DEVSIM_PATH, args);
    }
    /// The first output line; empty on time-out.
    std::string firstLine(int timeoutMs) { return ChildProcess::firstLine(timeoutMs).value_or(""); }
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
