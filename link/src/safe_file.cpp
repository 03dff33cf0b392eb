/*
 * Carries one replacement from the constructor through any number of writes to a single commit.
 * fd_ and failed_ pass the outcome along, so a caller that checks only commit() still learns of an
 * earlier failure. After commit(), whatever its result, ok() is false and further writes are
 * refused.
 */
#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zelk {

FileReplacer::FileReplacer(std::string path) : path_(std::move(path)) {
    std::vector<char> name(path_.begin(), path_.end());
    static constexpr char kSuffix[] = ".tmp-XXXXXX";
    // sizeof counts the closing NUL, which mkstemp needs to fill in the name in place.
    name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);
    fd_ = mkstemp(name.data());
    if (fd_ < 0) return;
    tempPath_.assign(name.data());
    // mkstemp makes the file private; give it the old file's mode, or the usual 0644.
    struct stat old {};
    fchmod(fd_, stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
}

FileReplacer::~FileReplacer() {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !tempPath_.empty()) unlink(tempPath_.c_str());
}

bool FileReplacer::write(const void* bytes, size_t count) {
    if (!ok()) return false;
    const auto* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(fd_, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        p += n;
        count -= size_t(n);
    }
    return true;
}

bool FileReplacer::commit() {
    if (!ok()) return false;
    const bool flushed = fsync(fd_) == 0;
    // Closing even after a failed flush, and clearing fd_, leaves the destructor no descriptor to
    // close a second time.
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!flushed || !closed || std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace zelk
