/*
 * Serialises drawing calls into one byte vector and plays them back. Each recording method appends
 * an Op tag and then its operands as raw bytes; play reads the same sequence through Reader and
 * repeats the call on the target. Nothing in the bytes describes the operands, so a recording
 * method and its case in play must agree on their order and types. backgroundEnd_ splits the list
 * into two ranges that can be played separately.
 */
#include "core/display/display_list.h"

#include <algorithm>
#include <cstring>

#include "core/display/trace_points.h"

namespace norvi {
namespace {

// Stored as a one-byte tag. A new operation needs both a recording method and a case in play, or
// the reader loses its place in the bytes.
enum class Op : uint8_t { Clear, Fill, Fills, Image, StretchedImage, Pen, Line, Lines, Path, Font, TextColour, Text };

// Reads the recorded values back in the order they were put.
class Reader {
public:
    // Borrows the list's bytes, so nothing may be recorded into that list while it is being
    // played: growth could move them.
    Reader(const uint8_t* from, const uint8_t* to) : at_(from), end_(to) {}
    // Tested between operations only. The getters do not check the end, so a range has to stop
    // exactly where an operation stops.
    bool more() const { return at_ < end_; }
    template <typename T>
    T get() {
        T value;
        // Values follow one-byte tags and texts of varying length, so they may lie unaligned and
        // are copied out instead of being read in place.
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    void getBytes(void* to, size_t size) {
        std::memcpy(to, at_, size);
        at_ += size;
    }
    const char* text(size_t size) {
        const char* start = reinterpret_cast<const char*>(at_);
        // The pointer leads into the list's own bytes and holds only until the list changes.
        at_ += size + 1;  // and its NUL
        return start;
    }

private:
    const uint8_t* at_;
    const uint8_t* end_;
};

// What playing needs besides the list: a path and runs of strokes and rectangles as
// objects of their own.
struct PlayRoom {
    TracePath path;
    std::vector<Line> strokes;
    std::vector<Rect> rects;
};

PlayRoom& playRoom() {
    // Shared by all lists and kept between calls, so the vectors reuse their storage. A nested or
    // concurrent play would overwrite the strokes and rectangles handed to a target.
    static PlayRoom room;
    return room;
}

}  // namespace

template <typename T>
void DisplayList::put(const T& value) {
    // Copies the object's bytes as they are, so T must be trivially copyable, and any padding in
    // it would become part of the digest.
    putBytes(&value, sizeof value);
}

void DisplayList::putBytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void DisplayList::reset() {
    bytes_.clear();
    backgroundEnd_ = 0;
}

namespace {

// Eight bytes at a time, each word mixed in by a multiply and a shift.
uint64_t digestOf(const uint8_t* bytes, size_t size) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // The size is part of the start value because the tail is filled up with zeros: without it,
    // three bytes and the same three followed by a zero byte would give one digest.
    uint64_t h = 0xCBF29CE484222325ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    // Takes the last 0 to 7 bytes: 20 bytes are two whole words and a tail of 4.
    std::memcpy(&tail, bytes + i, size - i);
    h = (h ^ tail) * kMultiplier;
    return h ^ (h >> 32);
}

}  // namespace

uint64_t DisplayList::digest() const { return digestOf(bytes_.data(), bytes_.size()); }

uint64_t DisplayList::backgroundDigest() const { return digestOf(bytes_.data(), backgroundEnd_); }

// Belongs between two operations, since the mark is simply the current length of the list.
void DisplayList::backgroundDone() { backgroundEnd_ = bytes_.size(); }

void DisplayList::playTo(PictureCanvas& target) const { play(target, 0, bytes_.size()); }

void DisplayList::playBackgroundTo(PictureCanvas& target) const { play(target, 0, backgroundEnd_); }

// A pen, font or text colour recorded in the background part is not repeated here; the target must
// still have it set, or the foreground must record it again.
void DisplayList::playForegroundTo(PictureCanvas& target) const { play(target, backgroundEnd_, bytes_.size()); }

void DisplayList::clear(Colour c) {
    put(Op::Clear);
    put(c);
}

void DisplayList::fill(const Rect& r, Colour c) {
    put(Op::Fill);
    put(r);
    put(c);
}

void DisplayList::fills(std::span<const Rect> rects, Colour c) {
    put(Op::Fills);
    // The colour goes before the count here, while fill puts its colour last; play reads each in
    // its own order.
    put(c);
    put(uint32_t(rects.size()));
    putBytes(rects.data(), rects.size_bytes());
}

void DisplayList::image(Decoration d, int background, int32_t x, int32_t y) {
    put(Op::Image);
    put(d);
    put(background);
    put(x);
    put(y);
}

void DisplayList::stretchedImage(Decoration d, int background, const Rect& r) {
    put(Op::StretchedImage);
    put(d);
    put(background);
    put(r);
}

void DisplayList::pen(const Pen& p) {
    put(Op::Pen);
    // Written field by field, so that padding inside Pen stays out of the bytes and equal pens
    // record equally.
    put(p.colour);
    put(p.width);
    put(p.dashed);
}

void DisplayList::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    put(Op::Line);
    put(Line{x1, y1, x2, y2});
}

void DisplayList::lines(std::span<const Line> strokes) {
    put(Op::Lines);
    put(uint32_t(strokes.size()));
    putBytes(strokes.data(), strokes.size_bytes());
}

void DisplayList::path(const TracePath& path) {
    put(Op::Path);
    // A negative count records an empty path. play copies the recorded number of points into its
    // own TracePath without a further check, so the limit has to be applied here.
    const int32_t count = std::clamp(path.count, 0, kPathRoom);
    put(count);
    putBytes(path.points, sizeof(PathPoint) * size_t(count));
}

void DisplayList::font(PictureFont f) {
    put(Op::Font);
    put(f);
}

void DisplayList::textColour(Colour c) {
    put(Op::TextColour);
    put(c);
}

void DisplayList::text(int32_t x, int32_t y, const char* bytes) {
    put(Op::Text);
    put(x);
    put(y);
    const uint32_t length = uint32_t(std::strlen(bytes));
    put(length);
    // The NUL is recorded but not counted, so that play can hand out the text in place: "abc"
    // stores length 3 and four bytes.
    putBytes(bytes, length + 1);
}

void DisplayList::play(PictureCanvas& target, size_t from, size_t to) const {
    PlayRoom& room = playRoom();
    Reader in(bytes_.data() + from, bytes_.data() + to);
    while (in.more()) {
        switch (in.get<Op>()) {
        case Op::Clear: target.clear(in.get<Colour>()); break;
        case Op::Fill: {
            // Operands are read into locals in recorded order, because C++ leaves the evaluation
            // order of call arguments open; at most the last one is read inside the call.
            const Rect r = in.get<Rect>();
            target.fill(r, in.get<Colour>());
            break;
        }
        case Op::Fills: {
            const Colour c = in.get<Colour>();
            room.rects.resize(in.get<uint32_t>());
            in.getBytes(room.rects.data(), room.rects.size() * sizeof(Rect));
            target.fills(room.rects, c);
            break;
        }
        case Op::Image: {
            const Decoration d = in.get<Decoration>();
            const int background = in.get<int>();
            const int32_t x = in.get<int32_t>();
            target.image(d, background, x, in.get<int32_t>());
            break;
        }
        case Op::StretchedImage: {
            const Decoration d = in.get<Decoration>();
            const int background = in.get<int>();
            target.stretchedImage(d, background, in.get<Rect>());
            break;
        }
        case Op::Pen: {
            Pen p;
            p.colour = in.get<Colour>();
            p.width = in.get<int>();
            p.dashed = in.get<bool>();
            target.pen(p);
            break;
        }
        case Op::Line: {
            const Line l = in.get<Line>();
            target.line(l.x1, l.y1, l.x2, l.y2);
            break;
        }
        case Op::Lines: {
            room.strokes.resize(in.get<uint32_t>());
            in.getBytes(room.strokes.data(), room.strokes.size() * sizeof(Line));
            target.lines(room.strokes);
            break;
        }
        case Op::Path: {
            room.path.count = in.get<int32_t>();
            in.getBytes(room.path.points, sizeof(PathPoint) * size_t(room.path.count));
            target.path(room.path);
            break;
        }
        case Op::Font: target.font(in.get<PictureFont>()); break;
        case Op::TextColour: target.textColour(in.get<Colour>()); break;
        case Op::Text: {
            const int32_t x = in.get<int32_t>();
            const int32_t y = in.get<int32_t>();
            target.text(x, y, in.text(in.get<uint32_t>()));
            break;
        }
        }
    }
}

}  // namespace norvi
