#pragma once
// The main frame's title must be unique among the program's running copies. Each copy
// holds a lock file per title index in a per-user runtime directory: index 0 is the bare
// title base, index i > 0 the base followed by " (i)". The lock goes with the process, so
// a copy that crashed frees its title.

#include <string>

namespace norvi {

class TitleLock {
public:
    TitleLock() = default;
    TitleLock(const TitleLock&) = delete;
    TitleLock& operator=(const TitleLock&) = delete;
    TitleLock(TitleLock&& other) noexcept;
    TitleLock& operator=(TitleLock&& other) noexcept;
    /// Releases the lock.
    ~TitleLock();

    /// Takes the lowest free title index in dir and returns the title it stands for; the
    /// bare base when the directory cannot be used (the title is then not reserved).
    std::string acquire(const std::string& base, const std::string& dir);
    /// The index held, or -1.
    int index() const { return index_; }
    /// Gives the title up.
    void release();

private:
    int fd_ = -1;
    int index_ = -1;
};

/// The per-user directory of the lock files: $XDG_RUNTIME_DIR when it exists, else
/// /tmp/norvi-<uid>, created private to the user.
std::string defaultTitleLockDir();

/// The title of index i: base, or base followed by " (i)".
std::string titleOfIndex(const std::string& base, int index);

}  // namespace norvi
