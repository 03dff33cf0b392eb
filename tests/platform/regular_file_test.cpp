// The non-blocking reader of the program's own files: special files in place of a file
// are refused at once, sizes are kept to the caller's limit, ordinary files (and links
// to them) read whole.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/regular_file.h"
#include "support/temp_files.h"

namespace {

using platform::FileProblemKind;
using platform::Oversize;
using testing_support::TempDir;
using testing_support::writeFile;

// The pattern is i * 7 + 1 cut to a byte: 1, 8, 15 and so on. As 7 is odd it repeats only after
// 256 bytes, so bytes taken from a slightly wrong offset do not match.
std::vector<uint8_t> bytesUpTo(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 1);
    return v;
}

class RegularFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test builds its paths from
    // an empty directory name.
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    TempDir dir{"norvi-regular-file"};
};

// One kind of path the reader must refuse: make puts the special file at the given path, and
// textEnd is what follows the path and ": " in the problem text.
struct RefusalCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    FileProblemKind kind;
    const char* textEnd;  // how the problem text ends
};

TEST_F(RegularFileTest, SpecialFilesAndMissingFilesAreRefusedAtOnce) {
    const RefusalCase cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600)); }, FileProblemKind::NotRegular,
         "not a regular file but a FIFO"},
        {"directory", [](const std::string& p) { ASSERT_EQ(0, ::mkdir(p.c_str(), 0700)); },
         FileProblemKind::NotRegular, "not a regular file but a directory"},
        {"device", [](const std::string& p) { ASSERT_EQ(0, ::symlink("/dev/null", p.c_str())); },
         FileProblemKind::NotRegular, "not a regular file but a character device"},
        {"link-to-fifo",
         [this](const std::string& p) {
             // The FIFO needs a name of its own because p has to be the link. The expected text
             // speaks of a FIFO, so the check must apply to what the link leads to.
             const std::string fifo = dir.file("target-fifo");
             ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
             ASSERT_EQ(0, ::symlink(fifo.c_str(), p.c_str()));
         },
         FileProblemKind::NotRegular, "not a regular file but a FIFO"},
        {"socket",
         [](const std::string& p) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             // sun_path is a fixed array, and the strict comparison leaves room for the
             // terminating zero that strcpy writes.
             ASSERT_LT(p.size(), sizeof a.sun_path);
             std::strcpy(a.sun_path, p.c_str());
             // bind creates the entry in the file system and closing the descriptor does not
             // remove it, so the socket file is still there when the reader comes to it.
             ASSERT_EQ(0, ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a));
             ::close(s);
         },
         FileProblemKind::NotRegular, "not a regular file but a socket"},
        {"missing", [](const std::string&) {}, FileProblemKind::CannotOpen, "cannot open (No such file or directory)"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        c.make(path);
        // A FIFO without a writer blocks a plain open for good; these must return.
        const platform::FileBytes whole = platform::readRegularFile(path, 1024);
        EXPECT_FALSE(whole.ok());
        EXPECT_EQ(c.kind, whole.problem.kind);
        // For the link the text must begin with the path the caller gave, not with the path of the
        // FIFO behind it.
        EXPECT_EQ(path + ": " + c.textEnd, whole.problem.text);
        EXPECT_TRUE(whole.bytes.empty());
        const platform::RegularFile opened = platform::RegularFile::open(path, 1024);
        EXPECT_FALSE(opened.ok());
        EXPECT_EQ(c.kind, opened.problem().kind);
        uint8_t b = 0;
        // A refused file stays a usable object: reading from it answers false.
        EXPECT_FALSE(opened.readAt(&b, 1, 0));
    }
}

TEST_F(RegularFileTest, MissingFileTellsItsSystemError) {
    const platform::FileBytes r = platform::readRegularFile(dir.file("none"), 10);
    // The errno comes apart from the text, so a caller can tell a missing file without parsing the
    // message.
    EXPECT_EQ(ENOENT, r.problem.systemError);
}

TEST_F(RegularFileTest, SizeLimitRefusesOrKeepsTheStart) {
    struct Case {
        size_t fileSize, limit;
        Oversize oversize;
        bool ok;
        // The file's size when it fits, the limit when KeepStart cuts it, and 0 when the file is
        // refused.
        size_t bytesRead;
    };
    const Case cases[] = {
        {0, 16, Oversize::Refuse, true, 0},         // an empty file is a file
        {16, 16, Oversize::Refuse, true, 16},       // exactly at the limit
        {17, 16, Oversize::Refuse, false, 0},       // one byte over
        {5000, 16, Oversize::Refuse, false, 0},
        {17, 16, Oversize::KeepStart, true, 16},    // "read up to 16 bytes"
        {10, 16, Oversize::KeepStart, true, 10},
        {70000, 65536, Oversize::KeepStart, true, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileSize << " bytes, limit " << c.limit);
        // The name leaves out the oversize mode, so the two cases of 17 bytes with limit 16 share
        // one path and write the same content to it.
        const std::string path = dir.file("f" + std::to_string(c.fileSize) + "-" + std::to_string(c.limit));
        const std::vector<uint8_t> content = bytesUpTo(c.fileSize);
        writeFile(path, content);
        const platform::FileBytes r = platform::readRegularFile(path, c.limit, c.oversize);
        EXPECT_EQ(c.ok, r.ok());
        // This must be fatal: the comparison below takes its length from the result alone, so a
        // result longer than the content would make it read past the end.
        ASSERT_EQ(c.bytesRead, r.bytes.size());
        EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), content.begin()));
        if (!c.ok) {
            EXPECT_EQ(FileProblemKind::TooLarge, r.problem.kind);
            EXPECT_EQ(path + ": longer than " + std::to_string(c.limit) + " bytes", r.problem.text);
        }
    }
}

TEST_F(RegularFileTest, FileWhoseSizeIsNotKnownInAdvanceStillKeepsTheLimit) {
    // /proc reports a size of 0 for files that hold more.
    const platform::FileBytes refused = platform::readRegularFile("/proc/self/maps", 8);
    // With a reported size of 0, a check of the size alone would let the file through, so the
    // refusal has to come from the bytes really read.
    EXPECT_EQ(FileProblemKind::TooLarge, refused.problem.kind);
    const platform::FileBytes start = platform::readRegularFile("/proc/self/maps", 8, Oversize::KeepStart);
    EXPECT_TRUE(start.ok());
    // A reader that trusted the reported size would return nothing here.
    EXPECT_EQ(8u, start.bytes.size());
}

TEST_F(RegularFileTest, LinkToARegularFileIsFollowed) {
    const std::string target = dir.file("settings.cfg");
    writeFile(target, {1, 2, 3});
    const std::string link = dir.file("link.cfg");
    ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
    const platform::FileBytes r = platform::readRegularFile(link, 3);
    ASSERT_TRUE(r.ok()) << r.problem.text;
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), r.bytes);
}

TEST_F(RegularFileTest, OpenFileReadsPartsInPlace) {
    const std::string path = dir.file("capture.osc");
    const std::vector<uint8_t> content = bytesUpTo(100);
    writeFile(path, content);
    // The limit counts at open, before any read: 100 bytes are refused with a limit of 99 and
    // accepted with 100.
    EXPECT_EQ(FileProblemKind::TooLarge, platform::RegularFile::open(path, 99).problem().kind);
    platform::RegularFile file = platform::RegularFile::open(path, 100);
    ASSERT_TRUE(file.ok()) << file.problem().text;
    EXPECT_EQ(100u, file.size());
    uint8_t part[10] = {};
    // Offset 90 plus 10 bytes ends exactly at 100, the last range of this length that fits. One
    // byte further on the call fails instead of giving a short read.
    ASSERT_TRUE(file.readAt(part, sizeof part, 90));
    EXPECT_TRUE(std::equal(part, part + 10, content.begin() + 90));
    EXPECT_FALSE(file.readAt(part, sizeof part, 91));  // would run past the end
    // Moving hands the open file over: afterwards the new object is ok and the old one is not.
    const platform::RegularFile moved = std::move(file);
    EXPECT_TRUE(moved.ok());
    EXPECT_FALSE(file.ok());  // NOLINT(bugprone-use-after-move): the moved-from file holds nothing
}

}  // namespace
