#include "core/control/title_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace norvi {
namespace {

// A generous bound: a user does not run this many copies at once.
constexpr int kMaxTitleIndex = 1000;

bool isDirectory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string titleOfIndex(const std::string& base, int index) {
    if (index <= 0) return base;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, " (%d)", index);
    return base + suffix;
}

std::string defaultTitleLockDir() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && isDirectory(runtime))
        return runtime;
    std::string dir = "/tmp/norvi-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

TitleLock::TitleLock(TitleLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), index_(std::exchange(other.index_, -1)) {}

TitleLock& TitleLock::operator=(TitleLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        index_ = std::exchange(other.index_, -1);
    }
    return *this;
}

TitleLock::~TitleLock() { release(); }

std::string TitleLock::acquire(const std::string& base, const std::string& dir) {
    release();
    for (int i = 0; i < kMaxTitleIndex; ++i) {
        const std::string path = dir + "/NorviOscillograph-title-" + std::to_string(i) + ".lock";
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return base;  // no usable directory: nothing to compare with
        // flock() locks belong to the open file, so even a second open in this process
        // finds the title taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            index_ = i;
            return titleOfIndex(base, i);
        }
        ::close(fd);
    }
    return titleOfIndex(base, kMaxTitleIndex);
}

void TitleLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    index_ = -1;
}

}  // namespace norvi
