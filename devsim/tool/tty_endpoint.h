#pragma once
// The device's end of a serial line: the master of a pseudo-terminal that zelk-devsim
// creates, or an existing tty. Non-blocking; raw 8N1.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace devsim {

class TtyEndpoint {
public:
    /// Creates a pseudo-terminal whose slave starts raw at baud.
    static std::unique_ptr<TtyEndpoint> createPty(uint32_t baud, std::string* error);
    /// Opens path (a tty) raw at baud.
    static std::unique_ptr<TtyEndpoint> openPort(const std::string& path, uint32_t baud, std::string* error);
    ~TtyEndpoint();

    /// The descriptor the device reads and writes.
    int fd() const { return fd_; }
    /// The path the host opens: the slave of a pseudo-terminal, or the port itself.
    const std::string& path() const { return path_; }
    bool isPty() const { return isPty_; }
    /// The line's bit rate as the host configured it (on a pty, the slave's); 0 if unknown.
    uint32_t bitRate() const;
    /// The host's DTR as this end sees it (DSR); nothing where the line has none (a pty).
    std::optional<bool> hostDtr() const;
    /// Hangs the pseudo-terminal up: every descriptor the host holds on the slave reads
    /// end-of-file from then on; the slave path stays and can be opened again.
    bool hangUp(std::string* error);
    /// Re-establishes this end's hold on the slave (after a hang-up reported on the master).
    /// The descriptor keeps its number, which a link (below) names.
    bool holdSlave(std::string* error);
    /// Makes linkPath a symbolic link to this process's own descriptor of the slave, and
    /// the path the host opens. The link leads nowhere once the process has ended, however
    /// it ended, so that a host that reopens it later can never reach the terminal a
    /// recycled pseudo-terminal number gives someone else; it is removed when the
    /// endpoint is destroyed. Fails when linkPath exists.
    bool linkAt(const std::string& linkPath, std::string* error);

private:
    TtyEndpoint() = default;

    int fd_ = -1;
    int slaveFd_ = -1;  // kept open so that the master never sees the slave closed
    bool isPty_ = false;
    uint32_t baud_ = 0;
    std::string path_;
    std::string slavePath_;  // the pseudo-terminal's own slave path
    std::string linkTarget_;  // what the link made by linkAt points at
};

}  // namespace devsim
