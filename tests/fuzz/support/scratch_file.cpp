/*
 * Puts fuzz inputs into real files inside one temporary folder. The first scratchPath call creates
 * the folder, writeScratchFile creates or replaces a file, and writeScratchAt patches an existing
 * one without truncating it. Both writers go through writeAllAt and return false on failure,
 * whereas a folder that cannot be made aborts the process.
 */
#include "scratch_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fuzz {
namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "norvi-fuzz-XXXXXX").string();
        // mkdtemp fills in the X characters within the string's own buffer, so pattern is the real
        // folder name only after this call.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz: scratch folder");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// pwrite may take fewer bytes than asked: after 4 of 10 at offset 100, the next turn writes 6 at
// offset 104.
bool writeAllAt(int fd, const uint8_t* bytes, size_t count, uint64_t offset) {
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, bytes, count, off_t(offset));
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

}  // namespace

std::string scratchPath(const std::string& name) {
    static ScratchFolder folder;
    return folder.path() + "/" + name;
}

bool writeScratchFile(const std::string& path, const uint8_t* data, size_t count, uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = writeAllAt(fd, data, count, 0) && ::ftruncate(fd, off_t(size)) == 0;
    // close comes first in the condition, so the descriptor is released even when writing failed.
    return ::close(fd) == 0 && ok;
}

bool writeScratchAt(const std::string& path, const void* bytes, size_t count, uint64_t offset) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = writeAllAt(fd, static_cast<const uint8_t*>(bytes), count, offset);
    return ::close(fd) == 0 && ok;
}

}  // namespace fuzz
