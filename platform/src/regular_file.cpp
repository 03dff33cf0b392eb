/*
 * Opens and reads regular files only, and can refuse those above a size limit. RegularFile::open()
 * returns an object that either owns a descriptor or carries a problem; readAt() then reads at
 * absolute offsets. readRegularFile() uses the same descriptor to load a whole file, and applies
 * the limit again to the bytes it really got, because the size seen at opening may not hold.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace platform {
namespace {

const char* typeName(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

FileProblem problemOf(FileProblemKind kind, const std::string& path, const std::string& what, int error = 0) {
    std::string text = path + ": " + what;
    if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
    return {kind, error, std::move(text)};
}

FileProblem notRegular(const std::string& path, mode_t mode) {
    return problemOf(FileProblemKind::NotRegular, path, std::string("not a regular file but ") + typeName(mode));
}

FileProblem tooLarge(const std::string& path, uint64_t maxSize) {
    return problemOf(FileProblemKind::TooLarge, path, "longer than " + std::to_string(maxSize) + " bytes");
}

// Reads up to count bytes at offset; the count read, or -1 on an error (errno set).
ssize_t readSome(int fd, uint8_t* to, size_t count, uint64_t offset) {
    // pread may deliver less than asked for, so the loop goes on until the count is reached or the
    // file ends. A result below count therefore means end of file.
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, to + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

}  // namespace

RegularFile RegularFile::open(const std::string& path, uint64_t maxSize) {
    RegularFile file;
    // A special file is refused without being opened: opening a device can act on it.
    struct stat st {};
    // stat follows symbolic links, so a link is judged by its target.
    if (::stat(path.c_str(), &st) != 0) {
        file.problem_ = problemOf(FileProblemKind::CannotOpen, path, "cannot open", errno);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.problem_ = notRegular(path, st.st_mode);
        return file;
    }
    // Without blocking, in case the path was replaced by a FIFO since; checked again below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file.problem_ = problemOf(FileProblemKind::CannotOpen, path, "cannot open", errno);
        return file;
    }
    if (::fstat(fd, &st) != 0) {
        file.problem_ = problemOf(FileProblemKind::ReadFailed, path, "cannot read", errno);
    } else if (!S_ISREG(st.st_mode)) {
        file.problem_ = notRegular(path, st.st_mode);
    } else if (uint64_t(st.st_size) > maxSize) {
        file.problem_ = tooLarge(path, maxSize);
    } else {
        // From here the object owns fd and its destructor closes it; the refusing branches fall
        // through to the close below.
        file.fd_ = fd;
        file.size_ = uint64_t(st.st_size);
        return file;
    }
    ::close(fd);
    return file;
}

// The -1 left in other keeps its destructor from closing the descriptor that now belongs here.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), problem_(std::move(other.problem_)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this test a self-assignment would close the file it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        problem_ = std::move(other.problem_);
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

// All or nothing: 10 bytes at offset 95 of a 100-byte file give false, although 5 bytes have
// already been stored in the buffer.
bool RegularFile::readAt(void* to, size_t count, uint64_t offset) const {
    if (fd_ < 0) return false;
    return readSome(fd_, static_cast<uint8_t*>(to), count, offset) == ssize_t(count);
}

FileBytes readRegularFile(const std::string& path, size_t maxSize, Oversize oversize) {
    FileBytes result;
    const bool refuse = oversize == Oversize::Refuse;
    // When oversize files are not refused, opening has no limit; the buffer below stops at maxSize
    // and the rest of the file is left out.
    const RegularFile file = RegularFile::open(path, refuse ? maxSize : std::numeric_limits<uint64_t>::max());
    if (!file.ok()) {
        result.problem = file.problem();
        return result;
    }
    // One byte more than allowed tells a file that grew, or whose size the system reports
    // as 0 (as /proc does), from one that fits.
    const size_t room = refuse && maxSize < std::numeric_limits<size_t>::max() ? maxSize + 1 : maxSize;
    // The spare byte lets one pass prove the end: a 100-byte file under a limit of 1000 gets 101
    // bytes, and reading only 100 shows that nothing follows. A reported size of 0 starts at 1
    // byte and doubles from there, up to room.
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(file.size() + 1, room)));
    size_t filled = 0;
    while (true) {
        const ssize_t n = readSome(file.fd_, bytes.data() + filled, bytes.size() - filled, filled);
        if (n < 0) {
            result.problem = problemOf(FileProblemKind::ReadFailed, path, "cannot read", errno);
            return result;
        }
        filled += size_t(n);
        // A buffer not filled means end of file. One filled at its full room needs no more
        // reading: the file is then either too large or cut at the limit.
        if (filled < bytes.size() || bytes.size() == room) break;
        bytes.resize(std::min(room, 2 * bytes.size()));
    }
    if (refuse && filled > maxSize) {
        result.problem = tooLarge(path, maxSize);
        return result;
    }
    bytes.resize(filled);
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace platform
