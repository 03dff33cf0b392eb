/*
 * Captures the main window as a Picture, puts pictures on the clipboard and encodes them as PNG.
 * Pictures hold plain 0x00RRGGBB pixels, so pictureOf() and imageOf() convert at the border with
 * Qt.
 */
#include "gui/shell/qt_screen_pictures.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>

#include "core/state/program_globals.h"
#include "gui/shell/main_frame.h"

namespace norvi {
namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr uint32_t kOpaque = 0xFF000000;

class QtScreenPictures final : public ScreenPictures {
public:
    Picture grabMainWindow() override {
        CMainFrame* frame = findFrameByTitle(windowTitle);
        // Without a frame of that title the result is an empty Picture.
        return frame ? pictureOf(frame->grab().toImage()) : Picture{};
    }

    int displayDepth() override {
        const CMainFrame* frame = findFrameByTitle(windowTitle);
        // The frame's own screen comes first, then the primary one; with no screen at all the
        // depth is taken as 32.
        const QScreen* screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 32;
    }

    void putOnClipboard(const Picture& picture) override {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(imageOf(picture));
    }

    bool encodePng(const Picture& picture, std::vector<uint8_t>& bytes) override {
        QBuffer buffer;
        // The buffer must be open before the image is written to it. On failure bytes stays
        // unchanged.
        if (!buffer.open(QIODevice::WriteOnly) || !imageOf(picture).save(&buffer, "PNG")) return false;
        const QByteArray& data = buffer.data();
        bytes.assign(data.begin(), data.end());
        return true;
    }
};

}  // namespace

Picture pictureOf(const QImage& source) {
    if (source.isNull()) return {};
    // One format for all sources makes each pixel a 32-bit word, as the row access below needs.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    Picture picture{image.width(), image.height(), {}};
    picture.pixels.resize(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        // Drops the top byte, so 0xFF102030 is stored as 0x00102030.
        for (int x = 0; x < image.width(); ++x) picture.pixels[size_t(y) * size_t(image.width()) + size_t(x)] = row[x] & kRgbMask;
    }
    return picture;
}

QImage imageOf(const Picture& picture) {
    if (picture.empty()) return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // RGB32 expects the top byte to be 0xFF, so 0x00102030 becomes 0xFF102030 again.
        for (int x = 0; x < picture.width; ++x) row[x] = picture.at(x, y) | kOpaque;
    }
    return image;
}

ScreenPictures& qtScreenPictures() {
    static QtScreenPictures pictures;
    return pictures;
}

}  // namespace norvi
