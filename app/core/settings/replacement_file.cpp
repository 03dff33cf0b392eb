/*
 * Writes a file's new contents to a temporary neighbour and swaps it in by rename. The constructor
 * creates the neighbour, write appends to it, and commit makes it durable before renaming; each
 * failure is remembered, so later writes do nothing and commit refuses. The destructor abandons
 * whatever was not committed.
 */
#include "core/settings/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace norvi {
namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename itself reaches the disk only with its directory.
void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

ReplacementFile::ReplacementFile(std::string path) : path_(std::move(path)), temporary_(path_ + ".XXXXXX") {
    // mkostemp replaces the XXXXXX in temporary_ itself, which is then the name to rename or
    // unlink.
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        temporary_.clear();
    }
}

ReplacementFile::~ReplacementFile() { abandon(); }

bool ReplacementFile::write(const void* bytes, size_t size) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (ok() && size > 0) {
        const ssize_t n = ::write(fd_, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            failed_ = true;
            break;
        }
        // write may take only part of the bytes, so the loop goes on with the rest.
        at += n;
        size -= size_t(n);
    }
    return ok();
}

bool ReplacementFile::commit() {
    if (!ok()) {
        abandon();
        return false;
    }
    struct stat old {};
    ::fchmod(fd_, ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool done = ::fsync(fd_) == 0;
    done = ::close(fd_) == 0 && done;
    // The descriptor is given up even if close failed, so abandon must not close it again.
    fd_ = -1;
    if (done) done = ::rename(temporary_.c_str(), path_.c_str()) == 0;
    if (!done) {
        error_ = errno;
        failed_ = true;
        abandon();
        return false;
    }
    temporary_.clear();
    syncDirectory(directoryOf(path_));
    return true;
}

void ReplacementFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    failed_ = true;
}

}  // namespace norvi
