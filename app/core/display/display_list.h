#pragma once
// A frame as the list of drawing operations that composed it. The list is the whole of
// what a frame shows: two lists with the same bytes give the same picture, so a frame
// whose list equals the one presented last needs no painting and no presenting. Played
// onto another canvas, it draws exactly what was recorded. Its storage is kept from
// frame to frame: once it has grown to a frame's size nothing is allocated.

#include <cstdint>
#include <vector>

#include "core/display/picture_canvas.h"

namespace norvi {

class DisplayList final : public PictureCanvas {
public:
    /// Empties the list, keeping its storage.
    void reset();
    /// A 64-bit digest of the whole list.
    uint64_t digest() const;
    /// Draws every recorded operation onto target, in order.
    void playTo(PictureCanvas& target) const;
    /// The operations up to backgroundDone (none when it was not called), and a digest of them.
    void playBackgroundTo(PictureCanvas& target) const;
    uint64_t backgroundDigest() const;
    /// The operations after backgroundDone (all of them when it was not called).
    void playForegroundTo(PictureCanvas& target) const;
    /// The recorded bytes.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    void clear(Colour c) override;
    void fill(const Rect& r, Colour c) override;
    void fills(std::span<const Rect> rects, Colour c) override;
    void image(Decoration d, int background, int32_t x, int32_t y) override;
    void stretchedImage(Decoration d, int background, const Rect& r) override;
    void pen(const Pen& p) override;
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void lines(std::span<const Line> strokes) override;
    void path(const TracePath& path) override;
    void font(PictureFont f) override;
    void textColour(Colour c) override;
    void text(int32_t x, int32_t y, const char* bytes) override;
    void backgroundDone() override;

private:
    void play(PictureCanvas& target, size_t from, size_t to) const;

    template <typename T>
    void put(const T& value);
    void putBytes(const void* data, size_t size);

    std::vector<uint8_t> bytes_;
    size_t backgroundEnd_ = 0;
};

}  // namespace norvi
