// Screen pictures: a 3 x 2 bitmap at 24 and 32 bits per pixel against its bytes worked
// out by hand, the bits per pixel of a display, the cut-out rules, and the command: the
// picture taken before the dialog, the default name, the clipboard, PNG, and its failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/files_fixture.h"
#include "core/files/bitmap_file.h"
#include "core/files/screen_picture.h"
#include "support/file_size_limit.h"

using core_testing::FilesTest;
using core_testing::ShownBox;
using core_testing::readFile;
using core_testing::writeFile;
using namespace norvi;

namespace {

// Top row 112233 445566 778899, bottom row AABBCC DDEEFF 010203.
Picture threeByTwo() { return {3, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203}}; }

// The 54 bytes in front of the pixels, with numbers stored low byte first. The size 78 is 54 plus
// two rows of 12 bytes and fits both depths: three pixels of 3 bytes are 9, padded to 12, and
// three of 4 bytes are 12 without padding.
std::vector<uint8_t> headers(uint8_t bits) {
    return {
        'B',  'M',  78, 0, 0, 0,  0, 0, 0, 0,  54, 0, 0, 0,   // file header: size 78, pixels at 54
        40,   0,    0,  0,                                     // information header size
        3,    0,    0,  0,  2, 0, 0, 0,                        // width 3, height 2 (bottom-up)
        1,    0,    bits, 0,                                   // planes, bits per pixel
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  // compression .. important
    };
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BitmapFile, ThreeByTwoAt24BitsHasPaddedRowsBottomUp) {
    // Each pixel is stored blue, green, red, so 0xAABBCC becomes CC BB AA. Rows are padded because
    // the format wants their length to be a multiple of four.
    const std::vector<uint8_t> pixels = {
        0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0x03, 0x02, 0x01, 0, 0, 0,  // bottom row, padded to 12
        0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0, 0, 0,  // top row
    };
    EXPECT_EQ(concat(headers(24), pixels), BitmapFileBytes(threeByTwo(), 24));
}

TEST(BitmapFile, ThreeByTwoAt32BitsHasFourBytesAPixel) {
    // The fourth byte of each pixel is zero, and the rows need no padding.
    const std::vector<uint8_t> pixels = {
        0xCC, 0xBB, 0xAA, 0, 0xFF, 0xEE, 0xDD, 0, 0x03, 0x02, 0x01, 0,
        0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0, 0x99, 0x88, 0x77, 0,
    };
    EXPECT_EQ(concat(headers(32), pixels), BitmapFileBytes(threeByTwo(), 32));
}

// An empty result is how a refusal is reported: for a picture without size, for one with 3 pixels
// where 3 x 2 needs 6, and for a bit count such as 8 that the writer does not take.
TEST(BitmapFile, NoPixelsNoFile) {
    EXPECT_TRUE(BitmapFileBytes(Picture{}, 32).empty());
    EXPECT_TRUE(BitmapFileBytes(Picture{3, 2, {1, 2, 3}}, 32).empty());  // pixels missing
    EXPECT_TRUE(BitmapFileBytes(threeByTwo(), 8).empty());
}

TEST(BitmapFile, BitsPerPixelFollowTheDisplay) {
    struct Case { int depth; int bits; };
    // Display depths up to 24 are written with 24 bits, including the low ones, and a depth of 30
    // is rounded up to 32.
    for (const Case& c : {Case{1, 24}, Case{8, 24}, Case{16, 24}, Case{24, 24}, Case{30, 32}, Case{32, 32}})
        EXPECT_EQ(c.bits, BitmapBitsOf(c.depth)) << c.depth;
}

// A 4 x 3 picture whose pixel at (x, y) is 0x10 * y + x.
Picture numbered() {
    Picture p{4, 3, {}};
    // Rows are appended from the top down, the order a Picture keeps. The value 0x21 is then the
    // pixel at x 1, y 2, so the expected cut-outs can be read off directly.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) p.pixels.push_back(uint32_t(0x10 * y + x));
    return p;
}

TEST(GrabScreenArea, TheAreaIsCutAtTheEdgesOfItsSource) {
    struct Case { Rect r; Picture expected; };
    // Rectangles are left, top, right, bottom, with right and bottom outside the area: {1, 1, 3,
    // 3} is 2 x 2 pixels. Cutting {-2, -1, 2, 1} at the edges leaves {0, 0, 2, 1}.
    const Case cases[] = {
        {{0, 0, 4, 3}, numbered()},
        {{1, 1, 3, 3}, {2, 2, {0x11, 0x12, 0x21, 0x22}}},
        {{-2, -1, 2, 1}, {2, 1, {0x00, 0x01}}},        // partly off the left and top
        {{2, 1, 9, 7}, {2, 2, {0x12, 0x13, 0x22, 0x23}}},  // past the right and bottom
        {{3, 3, 3, 5}, {}},                            // empty
        {{5, 0, 8, 3}, {}},                            // wholly outside
        {{2, 2, 1, 1}, {}},                            // upside down
    };
    for (const Case& c : cases) {
        const Picture got = GrabScreenArea(c.r, numbered());
        // An area with nothing left must come back as a default Picture, so width and height are
        // compared too and not just the pixels.
        EXPECT_EQ(c.expected.width, got.width) << c.r.left << "," << c.r.top;
        EXPECT_EQ(c.expected.height, got.height) << c.r.left << "," << c.r.top;
        EXPECT_EQ(c.expected.pixels, got.pixels) << c.r.left << "," << c.r.top;
    }
}

// The window side: a picture, a depth, and a log of what was asked in which order.
struct FakeWindow final : ScreenPictures {
    Picture picture = threeByTwo();
    int depth = 32;
    // When false, encodePng reports failure although it has already filled bytes, so the caller
    // has to go by the return value.
    bool pngWorks = true;
    std::vector<std::string> log;
    std::vector<Picture> clipboard;
    // Borrowed from the fixture. It must be set before grabMainWindow() runs, which reads it
    // without a check.
    core_testing::ScriptedDialogs* dialogs = nullptr;

    Picture grabMainWindow() override {
        // The number of dialogs asked so far goes into the log, which proves whether the picture
        // was taken before or after the dialog opened.
        log.push_back("grab with " + std::to_string(dialogs->asked.size()) + " dialogs");
        return picture;
    }
    int displayDepth() override { return depth; }
    void putOnClipboard(const Picture& p) override {
        log.push_back("clipboard");
        clipboard.push_back(p);
    }
    bool encodePng(const Picture& p, std::vector<uint8_t>& bytes) override {
        log.push_back("png");
        // Not a real PNG, just a mark with the picture's size, enough to see that the coder's
        // bytes reach the file unchanged.
        bytes = {0x89, 'P', 'N', 'G', uint8_t(p.width), uint8_t(p.height)};
        return pngWorks;
    }
};

class ScreenPicture : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        window.dialogs = &dialogs;
        // Only the address is handed over, so window has to outlive every SaveScreenPicture() call
        // of the test.
        setScreenPictures(&window);
    }
    FakeWindow window;
};

TEST_F(ScreenPicture, TheWindowIsTakenBeforeTheDialogAndSavedUnderTheLocalTime) {
    dialogs.answer(dir.file("20240303_140509"));
    SaveScreenPicture();
    ASSERT_EQ(1u, dialogs.asked.size());
    EXPECT_EQ("20240303_140509", dialogs.asked[0].defaultName);  // 14:05:09 on 3 March 2024
    EXPECT_FALSE(dialogs.asked[0].open);
    EXPECT_EQ((std::vector<std::string>{"bmp Files(*.bmp)", "png Files(*.png)"}), dialogs.asked[0].filters);
    // The picture is taken with no dialog on the screen yet, so the dialog cannot appear in it.
    EXPECT_EQ((std::vector<std::string>{"grab with 0 dialogs", "clipboard"}), window.log);
    EXPECT_EQ(window.picture.pixels, window.clipboard.at(0).pixels);
    // The answer had no extension; the first filter, which is in force here, adds .bmp.
    EXPECT_EQ(BitmapFileBytes(window.picture, 32), readFile(dir.file("20240303_140509.bmp")));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ScreenPicture, A24BitDisplayGives24BitFiles) {
    window.depth = 24;
    dialogs.answer(dir.file("shot.bmp"));
    SaveScreenPicture();
    const std::vector<uint8_t> file = readFile(dir.file("shot.bmp"));
    ASSERT_EQ(78u, file.size());
    // The size is 78 at either depth, so only the bits per pixel field at offset 28 tells them
    // apart.
    EXPECT_EQ(24, file[28]);
}

TEST_F(ScreenPicture, ThePngFilterWritesTheBytesOfThePngCoder) {
    // The second argument is the index of the chosen filter: 1 is PNG, which decides both the
    // coder and the extension.
    dialogs.answer(dir.file("shot"), 1);
    SaveScreenPicture();
    EXPECT_EQ((std::vector<uint8_t>{0x89, 'P', 'N', 'G', 3, 2}), readFile(dir.file("shot.png")));
    EXPECT_EQ((std::vector<std::string>{"shot.png"}), dir.files());
}

TEST_F(ScreenPicture, CancellingLeavesTheClipboardAlone) {
    dialogs.cancel();
    SaveScreenPicture();
    // The window is taken before the dialog opens, but the picture goes to the clipboard only once
    // a name has been given.
    EXPECT_TRUE(window.clipboard.empty());
    EXPECT_TRUE(dir.files().empty());
}

TEST_F(ScreenPicture, PixelsThatCannotBeReadShowTheErrorAndWriteNoFile) {
    // An empty picture stands for a grab that failed.
    window.picture = {};
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    writeFile(dir.file("shot.bmp"), old);
    dialogs.answer(dir.file("shot.bmp"));
    SaveScreenPicture();
    EXPECT_EQ((std::vector<ShownBox>{{"NorviOscillograph", "Save error 001"}}), boxes.shown);
    // The chosen file already existed, and the failure must leave it as it was.
    EXPECT_EQ(old, readFile(dir.file("shot.bmp")));
    EXPECT_TRUE(window.clipboard.empty());
    // The program goes on: the next picture works.
    window.picture = threeByTwo();
    dialogs.answer(dir.file("shot.bmp"));
    SaveScreenPicture();
    EXPECT_EQ(78u, readFile(dir.file("shot.bmp")).size());
}

TEST_F(ScreenPicture, AFileThatCannotBeWrittenShowsTheErrorAndKeepsTheOldOne) {
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    writeFile(dir.file("a.bmp"), old);
    writeFile(dir.file("b.png"), old);
    // The two saves fail in different places: the PNG in its coder, the bitmap while its file is
    // being written.
    window.pngWorks = false;
    dialogs.answer(dir.file("b.png"), 1);
    SaveScreenPicture();
    dialogs.answer(dir.file("a.bmp"));
    {
        // The bitmap needs 78 bytes, so a limit of 50 stops the write partway. The scope lifts the
        // limit again before the results are checked.
        const testing_support::FileSizeLimit limit(50);
        SaveScreenPicture();
    }
    EXPECT_EQ((std::vector<ShownBox>{fileError(dir.file("b.png")), fileError(dir.file("a.bmp"))}), boxes.shown);
    EXPECT_EQ(old, readFile(dir.file("a.bmp")));
    EXPECT_EQ(old, readFile(dir.file("b.png")));
    // The listing also shows that the interrupted write left no temporary behind.
    EXPECT_EQ((std::vector<std::string>{"a.bmp", "b.png"}), dir.files());
    EXPECT_EQ(2u, window.clipboard.size());  // the clipboard has the picture all the same
}

TEST_F(ScreenPicture, WithoutAWindowNothingHappens) {
    setScreenPictures(nullptr);
    // With no window side installed the command ends before it asks for a name.
    SaveScreenPicture();
    EXPECT_TRUE(dialogs.asked.empty());
}

}  // namespace
