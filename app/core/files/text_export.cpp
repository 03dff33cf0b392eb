/*
 * Turns the samples on screen into tab-separated text and saves it under a name the user picks.
 * SaveScreenData gets the name and calls WriteScreenText, which has ScreenText format the global
 * g_drives and passes the finished text to ReplaceFileWith. ScreenText reads only the record it is
 * given.
 */
#include "core/files/text_export.h"

#include <algorithm>
#include <cstdio>

#include "core/files/file_dialog.h"
#include "core/files/file_messages.h"
#include "core/lang/text_tables.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/program_globals.h"

namespace norvi {
namespace {

// As wide as a row number such as -0012 with its TAB, so the channel headings stand over their
// columns.
constexpr char kHeaderStart[] = "     \t";
constexpr char kLineEnd[] = "\r\n";
constexpr int kScreenDataEntry = 47;

void appendCode(std::string& text, uint8_t code) {
    text += char('0' + code / 100);
    text += char('0' + code / 10 % 10);
    text += char('0' + code % 10);
    text += '\t';
}

}  // namespace

std::string ScreenText(const T_ssDrives_& record) {
    uint32_t end[kMaxChannels];
    std::copy_n(record.WindowEnd, kMaxChannels, end);  // one set of window ends for the whole text
    int shown[kMaxChannels];
    int count = 0;
    for (int c = 0; c < kMaxChannels; ++c)
        if (record.ChannelShown[c] & 1) shown[count++] = c;
    // A capture file or a device may report any count; a ring holds no more rows than this.
    const int32_t rows = std::clamp<int32_t>(record.DipNumber[0], 0, int32_t(kRingSize));

    std::string text;
    // A row takes 8 + 4 * count bytes, 16 for two channels; the ninth leaves room for a fifth
    // digit in the row number.
    text.reserve(size_t(10 + 4 * count) + size_t(rows) * size_t(9 + 4 * count));
    text += kHeaderStart;
    for (int i = 0; i < count; ++i) {
        text += "ch";
        text += char('1' + shown[i]);
        text += '\t';
    }
    text += kLineEnd;
    text += kLineEnd;
    for (int32_t r = 0; r < rows; ++r) {
        char number[16];
        const int length = std::snprintf(number, sizeof number, "-%04d\t", int(r));
        text.append(number, size_t(length));
        for (int i = 0; i < count; ++i) {
            const int c = shown[i];
            // The unsigned subtraction wraps before the mask: with an end of 0, row 0 reads index
            // 0xFFFFFFFF & kRingMask, not a negative one.
            appendCode(text, record.Ring[c][(end[c] - uint32_t(r) - 1) & kRingMask]);
        }
        text += kLineEnd;
    }
    return text;
}

int WriteScreenText(const std::string& path) {
    const std::string text = ScreenText(g_drives);
    return ReplaceFileWith(path, text.data(), text.size());
}

void SaveScreenData() {
    const std::string path = AskFileName(kDefaultFileName, "txt", 0);
    if (path.empty()) return;
    g_display.hintText = TextEntry(kScreenDataEntry);
    if (WriteScreenText(path) == 0) ShowFileError(path);
}

}  // namespace norvi
