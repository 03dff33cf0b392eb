/*
 * Drives a serial port through the Linux terminal interface without blocking. openTermiosPort()
 * opens and claims the device and hands the descriptor to a TermiosPort, which closes it.
 * configure() sets up the raw line and the read behaviour that read() relies on. Reading, writing,
 * status and error counts share hungUp_: once it is set they fail at once, and only a newly opened
 * port works again.
 */
#include "platform/termios_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

struct Rate {
    uint32_t bitRate;
    speed_t speed;
};

// The B constants are codes, not the rates themselves, so they must be looked up. A rate missing
// here is refused, not rounded to a neighbour.
const Rate kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool speedFor(uint32_t bitRate, speed_t& speed) {
    for (const Rate& rate : kRates) {
        if (rate.bitRate != bitRate) continue;
        speed = rate.speed;
        return true;
    }
    return false;
}

class TermiosPort final : public SerialPort {
public:
    // Takes the driver's present counts as the baseline, so errors from before the opening do not
    // appear in the first takeLineErrors().
    explicit TermiosPort(int fd) : fd_(fd) { driverErrors(counted_); }
    ~TermiosPort() override { ::close(fd_); }

    bool configure(uint32_t bitRate) override {
        speed_t speed;
        termios tio{};
        if (!speedFor(bitRate, speed) || ::tcgetattr(fd_, &tio) < 0) return false;
        ::cfmakeraw(&tio);
        // Eight data bits, no parity, one stop bit and no flow control in hardware or software.
        // CLOCAL makes the driver ignore the carrier line, so a device that does not raise it
        // still works.
        tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        if (::cfsetispeed(&tio, speed) < 0 || ::cfsetospeed(&tio, speed) < 0) return false;
        if (::tcsetattr(fd_, TCSANOW, &tio) < 0) return false;
        setDtr(false);  // a pseudo-terminal has no DTR; that is no reason to refuse the port
        return true;
    }

    bool setDtr(bool high) override {
        int bits = TIOCM_DTR;
        // Both requests touch only the bits passed, so the other modem lines keep their state.
        return ::ioctl(fd_, high ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    }

    bool purge(unsigned flags) override {
        // Abort and clear have the same effect here: either one discards the queue of its
        // direction.
        bool tx = flags & (kPurgeTxAbort | kPurgeTxClear);
        bool rx = flags & (kPurgeRxAbort | kPurgeRxClear);
        if (!tx && !rx) return true;
        return ::tcflush(fd_, tx && rx ? TCIOFLUSH : tx ? TCOFLUSH : TCIFLUSH) == 0;
    }

    std::optional<SerialStatus> status() override {
        if (hungUp()) return std::nullopt;
        int in = 0;
        int out = 0;
        // The first count is input not yet read, the second output not yet sent. A failure of
        // either is treated as a lasting hang-up.
        if (::ioctl(fd_, FIONREAD, &in) < 0 || ::ioctl(fd_, TIOCOUTQ, &out) < 0) {
            hungUp_ = true;
            return std::nullopt;
        }
        return SerialStatus{static_cast<uint32_t>(in), static_cast<uint32_t>(out)};
    }

    long read(uint8_t* buffer, size_t max) override {
        if (hungUp_) return -1;
        if (max == 0) return 0;
        ssize_t n = ::read(fd_, buffer, max);
        if (n > 0) return n;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        // Other errors fail this call alone; EIO goes on to be remembered as a hang-up.
        if (n < 0 && errno != EIO) return -1;
        // With VMIN = VTIME = 0 an idle port reads 0 too; only poll can tell it from a hang-up.
        if (n == 0 && !hungUp()) return 0;
        hungUp_ = true;
        return -1;
    }

    long write(const uint8_t* bytes, size_t count) override {
        if (hungUp_) return -1;
        if (count == 0) return 0;
        ssize_t n = ::write(fd_, bytes, count);
        // May be less than count, and the caller must send the rest. A result of 0 means nothing
        // could be taken for now.
        if (n >= 0) return n;
        if (errno == EAGAIN || errno == EINTR) return 0;
        if (errno == EIO) hungUp_ = true;
        return -1;
    }

    std::optional<LineErrors> takeLineErrors() override {
        LineErrors total{};
        if (hungUp_ || !driverErrors(total)) return std::nullopt;
        // Reports only what is new: with 5 overruns counted before and 7 now it gives 2, and a
        // further call without new errors gives 0.
        const LineErrors taken{total.overruns - counted_.overruns, total.framing - counted_.framing};
        counted_ = total;
        return taken;
    }

private:
    // The driver's counts since it set the port up; false where it keeps none.
    bool driverErrors(LineErrors& out) const {
        serial_icounter_struct counts{};
        if (::ioctl(fd_, TIOCGICOUNT, &counts) < 0) return false;
        // Overruns of the hardware and of the driver's buffer are added together, and parity
        // errors are counted as framing errors.
        out.overruns = uint32_t(counts.overrun) + uint32_t(counts.buf_overrun);
        out.framing = uint32_t(counts.frame) + uint32_t(counts.parity);
        return true;
    }

    // Polls the port without waiting; a hang-up is remembered for good, since the port
    // never recovers from it (the adapter is gone; it must be reopened).
    bool hungUp() {
        if (hungUp_) return true;
        // No events are requested, because poll reports hang-up, error and an invalid descriptor
        // unasked.
        pollfd p{fd_, 0, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
        return hungUp_;
    }

    int fd_;
    bool hungUp_ = false;
    LineErrors counted_{};  // the driver's counts up to the last take
};

}  // namespace

std::unique_ptr<SerialPort> openTermiosPort(const std::string& path, int* error) {
    // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK keeps the opening
    // from waiting for a carrier.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (error) *error = fd < 0 ? errno : 0;
    if (fd < 0) return nullptr;
    // TIOCEXCL makes later opens of the same terminal fail, except for privileged processes.
    if (!::isatty(fd) || ::ioctl(fd, TIOCEXCL) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<TermiosPort>(fd);
}

}  // namespace platform
