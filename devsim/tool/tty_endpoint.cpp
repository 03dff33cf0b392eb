/*
 * Opens and configures the descriptor the device talks through: the master of a new
 * pseudo-terminal or an existing tty. Both factories build the object step by step and return null
 * with an error text on failure, leaving the destructor to close what was already open. On a
 * pseudo-terminal holdSlave also keeps the slave open, and after a hang-up puts a new descriptor
 * under the old number. The link made by linkAt depends on that number staying the same. bitRate
 * and hostDtr read the line afresh at each call.
 */
#include "tty_endpoint.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace devsim {
namespace {

struct SpeedEntry {
    speed_t code;
    uint32_t rate;
};

// Read in both directions: speedCode goes from rate to code, bitRate from code to rate. The codes
// are not the rates themselves on Linux, where B9600 is 13, so a rate missing here can be neither
// set nor recognised.
constexpr SpeedEntry kSpeeds[] = {
    {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},         {B150, 150},
    {B200, 200},         {B300, 300},         {B600, 600},         {B1200, 1200},       {B1800, 1800},
    {B2400, 2400},       {B4800, 4800},       {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
    {B57600, 57600},     {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
    {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000}, {B3500000, 3500000}, {B4000000, 4000000},
};

std::optional<speed_t> speedCode(uint32_t rate) {
    for (const SpeedEntry& e : kSpeeds)
        if (e.rate == rate) return e.code;
    return std::nullopt;
}

std::string errorText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Starts from the current settings and changes only what raw mode, the two flags and the speed
// need. An unlisted rate such as 12345 fails before tcsetattr, so the line keeps its old settings.
bool makeRaw(int fd, uint32_t baud, const std::string& path, std::string* error) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        *error = errorText("cannot read the line settings of", path);
        return false;
    }
    cfmakeraw(&t);
    // CLOCAL makes the line ignore the modem's carrier signal, and CREAD turns the receiver on;
    // cfmakeraw sets neither.
    t.c_cflag |= CLOCAL | CREAD;
    const auto code = speedCode(baud);
    if (!code) {
        *error = "no standard bit rate " + std::to_string(baud) + " for " + path;
        return false;
    }
    cfsetispeed(&t, *code);
    cfsetospeed(&t, *code);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        *error = errorText("cannot configure", path);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<TtyEndpoint> TtyEndpoint::createPty(uint32_t baud, std::string* error) {
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<TtyEndpoint> e(new TtyEndpoint);
    e->isPty_ = true;
    e->baud_ = baud;
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, whose hang-up
    // would send it SIGHUP.
    e->fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (e->fd_ < 0 || grantpt(e->fd_) != 0 || unlockpt(e->fd_) != 0) {
        *error = errorText("cannot create a pseudo-terminal", "");
        return nullptr;
    }
    char name[128];
    if (ptsname_r(e->fd_, name, sizeof name) != 0) {
        *error = errorText("cannot name the pseudo-terminal", "");
        return nullptr;
    }
    // The two part ways in linkAt, which changes path_ alone; holdSlave goes on opening the slave
    // by its own name.
    e->path_ = e->slavePath_ = name;
    if (!e->holdSlave(error)) return nullptr;
    return e;
}

std::unique_ptr<TtyEndpoint> TtyEndpoint::openPort(const std::string& path, uint32_t baud, std::string* error) {
    std::unique_ptr<TtyEndpoint> e(new TtyEndpoint);
    e->path_ = path;
    e->baud_ = baud;
    e->fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (e->fd_ < 0) {
        *error = errorText("cannot open", path);
        return nullptr;
    }
    if (!isatty(e->fd_)) {
        *error = path + " is not a tty";
        return nullptr;
    }
    if (!makeRaw(e->fd_, baud, path, error)) return nullptr;
    return e;
}

TtyEndpoint::~TtyEndpoint() {
    // Only the link this endpoint made: whatever else took the name since stays.
    char target[PATH_MAX];
    // linkTarget_ is empty unless linkAt succeeded, and -1 then skips the removal. readlink adds
    // no terminating zero, so the comparison below uses the length.
    const ssize_t n = linkTarget_.empty() ? -1 : ::readlink(path_.c_str(), target, sizeof target);
    if (n > 0 && std::string(target, size_t(n)) == linkTarget_) ::unlink(path_.c_str());
    if (slaveFd_ >= 0) ::close(slaveFd_);
    if (fd_ >= 0) ::close(fd_);
}

// The first call, from createPty, just stores the descriptor. Later calls replace it: with
// slaveFd_ 7 and a new descriptor 9, dup3 makes 7 refer to the newly opened slave, and 9 is
// closed.
bool TtyEndpoint::holdSlave(std::string* error) {
    const int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errorText("cannot open", slavePath_);
        return false;
    }
    if (slaveFd_ < 0) {
        slaveFd_ = fd;
    } else {
        // In place of the old descriptor, under its number.
        const int kept = ::dup3(fd, slaveFd_, O_CLOEXEC);
        ::close(fd);
        if (kept < 0) {
            *error = errorText("cannot keep hold of", slavePath_);
            return false;
        }
    }
    // Raw from the start: a fresh slave echoes, which would send the host's bytes back.
    return makeRaw(slaveFd_, baud_, slavePath_, error);
}

bool TtyEndpoint::linkAt(const std::string& linkPath, std::string* error) {
    // Process 4321 holding the slave as descriptor 7 gives /proc/4321/fd/7.
    const std::string target = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(slaveFd_);
    if (::symlink(target.c_str(), linkPath.c_str()) != 0) {
        *error = errorText("cannot make the link", linkPath);
        return false;
    }
    // Recorded only after symlink succeeded, so the destructor does not take a link that was
    // already there for its own.
    linkTarget_ = target;
    path_ = linkPath;
    return true;
}

// Gives 0 both when the settings cannot be read and when the speed is not in the table.
uint32_t TtyEndpoint::bitRate() const {
    termios t{};
    // On a pseudo-terminal the master reports the slave's settings, which the host made.
    if (tcgetattr(fd_, &t) != 0) return 0;
    const speed_t code = cfgetospeed(&t);
    for (const SpeedEntry& e : kSpeeds)
        if (e.code == code) return e.rate;
    return 0;
}

std::optional<bool> TtyEndpoint::hostDtr() const {
    if (isPty_) return std::nullopt;
    int lines = 0;
    if (ioctl(fd_, TIOCMGET, &lines) != 0) return std::nullopt;
    // A null-modem cable connects the host's DTR to this end's DSR, so DSR is the line to read.
    return (lines & TIOCM_DSR) != 0;
}

bool TtyEndpoint::hangUp(std::string* error) {
    if (!isPty_) {
        *error = "only a pseudo-terminal can be hung up";
        return false;
    }
    // Linux allows this request only with CAP_SYS_ADMIN; without it the call fails and the line
    // stays up.
    if (ioctl(slaveFd_, TIOCVHANGUP) != 0) {
        *error = errorText("cannot hang up", path_);
        return false;
    }
    // The hang-up took this end's own descriptor of the slave too.
    return holdSlave(error);
}

}  // namespace devsim
