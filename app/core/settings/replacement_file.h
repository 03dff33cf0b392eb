#pragma once
// A file replaced whole: its new contents go into a temporary file beside it, which is
// fsynced and renamed over the old one only when everything was written. A replacement
// that is abandoned (or whose write fails) removes its temporary file and leaves the old
// file as it was, so that no reader ever sees a partial file.

#include <cstddef>
#include <string>

namespace norvi {

class ReplacementFile {
public:
    /// Creates the temporary file beside path; ok() tells whether that worked.
    explicit ReplacementFile(std::string path);
    /// Abandons the replacement unless commit() succeeded.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    /// False once creating or writing the temporary file has failed.
    bool ok() const { return fd_ >= 0 && !failed_; }
    /// Appends size bytes; false (and the replacement fails) when they cannot all be written.
    bool write(const void* bytes, size_t size);
    /// fsync, close and rename over the path (keeping the old file's permissions, a new
    /// file gets rw-r--r--); true when the file now holds everything written.
    bool commit();
    /// Removes the temporary file; the old file stays.
    void abandon();
    /// The errno of the first failure, 0 while none.
    int error() const { return error_; }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace norvi
