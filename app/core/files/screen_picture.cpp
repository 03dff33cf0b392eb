/*
 * Saves a picture of the main window as a bitmap or PNG file and puts it on the clipboard. The
 * installed ScreenPictures object supplies the grab, the display depth, the clipboard and the PNG
 * encoding, while bitmaps go through WriteBitmapFile. SaveScreenPicture grabs first, asks for the
 * name, then copies and writes; a cancelled dialog leaves clipboard and file untouched.
 */
#include "core/files/screen_picture.h"

#include <algorithm>

#include "core/files/bitmap_file.h"
#include "core/files/file_dialog.h"
#include "core/files/file_messages.h"
#include "core/settings/settings_files.h"
#include "core/state/local_time.h"
#include "core/state/message_box.h"

namespace norvi {
namespace {

ScreenPictures* installed = nullptr;

constexpr char kDefaultNameFormat[] = "%Y%m%d_%H%M%S";
constexpr char kPixelsUnreadable[] = "Save error 001";
// The order matters: kPng is the index of png in this list, and writePicture picks the format by
// it.
const std::vector<std::string> kPictureExtensions = {"bmp", "png"};
constexpr size_t kPng = 1;

bool writePicture(const Picture& picture, const FileChoice& choice, int bits) {
    if (choice.extension != kPng) return WriteBitmapFile(picture, bits, choice.path);
    std::vector<uint8_t> bytes;
    // A failed encoding stops before the replacement, so the file is not touched.
    return installed->encodePng(picture, bytes) && ReplaceFileWith(choice.path, bytes.data(), bytes.size()) == 1;
}

}  // namespace

void setScreenPictures(ScreenPictures* pictures) { installed = pictures; }

Picture GrabScreenArea(const Rect& r, const Picture& source) {
    if (r.width() <= 0 || r.height() <= 0 || source.empty()) return {};
    const int left = std::max(r.left, 0);
    const int top = std::max(r.top, 0);
    // Limits the area to the source, with right and bottom exclusive: left -10 and right 50 on a
    // source 40 wide give columns 0 to 39.
    const int width = std::min(source.width, r.right) - left;
    const int height = std::min(source.height, r.bottom) - top;
    if (width <= 0 || height <= 0) return {};
    Picture area{width, height, {}};
    area.pixels.reserve(size_t(width) * size_t(height));
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) area.pixels.push_back(source.at(x, y));
    return area;
}

void SaveScreenPicture() {
    if (installed == nullptr) return;
    // The window is taken as it is now, before the dialog covers any of it.
    const Picture snapshot = installed->grabMainWindow();
    const int bits = BitmapBitsOf(installed->displayDepth());
    const FileChoice choice = AskFileName(LocalTimeText(kDefaultNameFormat), kPictureExtensions, 0);
    if (choice.path.empty()) return;

    const Picture picture = GrabScreenArea({0, 0, snapshot.width, snapshot.height}, snapshot);
    if (picture.empty()) {
        MessageBox(kProgramCaption, kPixelsUnreadable);  // nothing to write; the program goes on
        return;
    }
    // Comes before the write, so a failed write does not keep the picture from the clipboard.
    installed->putOnClipboard(picture);
    if (!writePicture(picture, choice, bits)) ShowFileError(choice.path);
}

}  // namespace norvi
