#pragma once
// Reading the program's own files without ever hanging on them. A FIFO, a terminal or any
// other special file in place of a settings or capture file would block a plain open or
// read for good; these readers open without blocking, refuse everything but a regular
// file, and read no more than the caller's format allows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class FileProblemKind {
    None,
    CannotOpen,  // missing, no permission, ...: systemError tells
    NotRegular,  // a FIFO, directory, device or socket
    TooLarge,    // longer than the caller's limit
    ReadFailed,  // a read error
};

struct FileProblem {
    FileProblemKind kind = FileProblemKind::None;
    int systemError = 0;  // errno of a failed open or read, else 0
    std::string text;     // one line for a trace or message, starting with the path
};

/// What readRegularFile does with a file longer than its limit.
enum class Oversize {
    Refuse,     // TooLarge, no bytes
    KeepStart,  // the first maxSize bytes, for formats read "up to N bytes"
};

struct FileBytes {
    std::vector<uint8_t> bytes;  // empty unless ok()
    FileProblem problem;
    bool ok() const { return problem.kind == FileProblemKind::None; }
};

/// The whole of a small regular file, at most maxSize bytes, opened as RegularFile::open
/// does. The limit holds even for files whose size the system does not know in advance.
FileBytes readRegularFile(const std::string& path, size_t maxSize, Oversize oversize = Oversize::Refuse);

/// An open regular file, for readers that read parts of a large file in place.
class RegularFile {
public:
    /// Opens path for reading (O_NONBLOCK, O_CLOEXEC, O_NOCTTY; symbolic links are
    /// followed). Refuses a path that is not a regular file before opening it, checks the
    /// opened file again, and refuses a file longer than maxSize bytes.
    static RegularFile open(const std::string& path, uint64_t maxSize);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    bool ok() const { return fd_ >= 0; }
    /// Why the file was refused; kind None when ok().
    const FileProblem& problem() const { return problem_; }
    /// The file's size when it was opened.
    uint64_t size() const { return size_; }
    /// Reads exactly count bytes at offset; false on an error or a short read.
    bool readAt(void* to, size_t count, uint64_t offset) const;

private:
    friend FileBytes readRegularFile(const std::string& path, size_t maxSize, Oversize oversize);
    RegularFile() = default;
    int fd_ = -1;
    uint64_t size_ = 0;
    FileProblem problem_;
};

}  // namespace platform
