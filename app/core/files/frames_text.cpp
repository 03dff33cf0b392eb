/*
 * Turns a completed continuous capture into text, one block per recorded frame. FramesTextPieces
 * is a small state machine handed to ReplaceFileWithPieces as the source of the text, so a long
 * capture is built in bounded parts. Its frame and row counters carry the position from one call
 * to the next, and a row counter of 0 marks the start of a frame. The header and row builders read
 * the shown channels from g_drives, and the rows take their samples from its ring.
 */
#include "core/files/frames_text.h"

#include <algorithm>
#include <cstdio>

#include "core/display/trace_window.h"
#include "core/files/file_dialog.h"
#include "core/files/file_messages.h"
#include "core/lang/extension_hints.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

namespace norvi {
namespace {

constexpr char kTab = '\t';
constexpr char kLineEnd[] = "\r\n";
constexpr int32_t kRowsPerPiece = 4096;  // rows built at a time while writing

constexpr char kTextExtension[] = "txt";

bool completedCapture() {
    return g_recordedFrames.capturedFrames >= 1 && g_recordedFrames.capturedFrames <= kRecordedFrames;
}

bool shown(int c) { return (g_drives.ChannelShown[c] & 1) != 0; }

// The frames text piece by piece: a frame's heading and header, then its rows in pieces.
class FramesTextPieces {
public:
    // The row count is taken once, so the frames share one length; a negative setting counts as 0
    // rows.
    explicit FramesTextPieces(int frames) : frames_(frames), rows_(std::max<int32_t>(g_drives.DipNumber[0], 0)) {}

    // Gives false once the last frame is finished. An intact frame of 10000 rows comes in pieces
    // of 4096, 4096 and 1808 rows, the first with the heading and the last with the empty line.
    bool next(std::string& piece) {
        piece.clear();
        if (frame_ > frames_) return false;
        if (row_ == 0) startFrame(piece);
        if (intact_) {
            const int32_t last = std::min(rows_, row_ + kRowsPerPiece);
            for (; row_ < last; ++row_) AppendScreenRow(piece, row_, ends_);
        }
        // An overwritten frame, or one without rows, ends in the call that began it.
        if (!intact_ || row_ >= rows_) {
            piece += kLineEnd;
            ++frame_;
            row_ = 0;
        }
        return true;
    }

private:
    void startFrame(std::string& piece) {
        // Decided once per frame and kept for its later pieces.
        intact_ = RecordedFrameIntact(frame_, RecordedFrameSpan());
        char heading[40];
        std::snprintf(heading, sizeof heading, "frame\t%d\t%s", frame_, intact_ ? "" : "overwritten\t");
        piece += heading;
        piece += kLineEnd;
        if (!intact_) return;
        for (int c = 0; c < kMaxChannels; ++c) ends_[c] = g_recordedFrames.framePositions[c][frame_];
        AppendScreenHeader(piece);
    }

    int frames_;
    int32_t rows_;
    int frame_ = 1;
    int32_t row_ = 0;
    bool intact_ = false;
    uint32_t ends_[8] = {};
};

}  // namespace

void AppendScreenHeader(std::string& out) {
    out += "     ";
    out += kTab;
    for (int c = 0; c < kMaxChannels; ++c) {
        if (!shown(c)) continue;
        out += "ch";
        out += char('1' + c);
        out += kTab;
    }
    out += kLineEnd;
    out += kLineEnd;
}

void AppendScreenRow(std::string& out, int32_t r, const uint32_t (&ends)[8]) {
    char field[16];
    std::snprintf(field, sizeof field, "-%04d", int(r));
    out += field;
    out += kTab;
    for (int c = 0; c < kMaxChannels; ++c) {
        if (!shown(c)) continue;
        // The subtraction wraps as unsigned and the mask folds it into the ring; row 0 with an end
        // of 500 reads position 499.
        const uint8_t sample = g_drives.Ring[c][(ends[c] - uint32_t(r) - 1) & kRingMask];
        std::snprintf(field, sizeof field, "%03u", unsigned(sample));
        out += field;
        out += kTab;
    }
    out += kLineEnd;
}

int WriteFramesText(const std::string& path) {
    const int frames = g_recordedFrames.capturedFrames;
    if (!completedCapture()) return 0;
    FramesTextPieces pieces(frames);
    return ReplaceFileWithPieces(path, [&](std::string& piece) { return pieces.next(piece); });
}

void SaveFramesCommand() {
    if (!completedCapture()) {
        g_display.hintText = ExtensionHintText(ExtensionHint::NoFramesToSave);
        return;
    }
    const std::string path = AskFileName(kDefaultFileName, kTextExtension, 0);
    if (path.empty()) return;
    if (WriteFramesText(path))
        g_display.hintText = ExtensionHintText(ExtensionHint::FramesTextSaved);
    else
        ShowFileError(path);
}

}  // namespace norvi
