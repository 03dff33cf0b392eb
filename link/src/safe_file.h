#pragma once
// Replacing a file safely: the new content goes into a temporary file in the same
// directory, which is flushed to disk and renamed over the old file. A failed write
// leaves the old file as it was and no partial file behind.

#include <cstddef>
#include <string>

namespace zelk {

class FileReplacer {
public:
    /// Creates the temporary file beside path; ok() tells whether that worked.
    explicit FileReplacer(std::string path);
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;
    /// Removes the temporary file unless commit() succeeded.
    ~FileReplacer();

    bool ok() const { return fd_ >= 0 && !failed_; }
    /// Writes all of the bytes; after a failure every later write fails too.
    bool write(const void* bytes, size_t count);
    /// Flushes, closes and renames the temporary file over the target.
    bool commit();

private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool failed_ = false;
    bool committed_ = false;
};

}  // namespace zelk
