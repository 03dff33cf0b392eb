/*
 * Chooses the caption text at start-up: the override is decoded in place and copied into
 * captionText, or else the web address is. It must run once, since decoding again would lower the
 * same bytes a second time.
 */
#include "core/control/caption_text.h"

#include <algorithm>
#include <cstring>

#include "core/state/program_globals.h"

namespace norvi {

uint8_t captionOverride[kCaptionOverrideSize] = {};

int captionKey(size_t position) { return 1 + int(position * 7 % 13); }

void DescrambleCaption(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) bytes[i] = uint8_t(bytes[i] - captionKey(i));
}

void TakeCaptionText() {
    constexpr size_t kMaxCaption = sizeof captionText - 1;
    const char* source = g_drives.WebAddress;
    if (captionOverride[0] != 0) {
        DescrambleCaption(captionOverride, kCaptionOverrideSize);
        source = reinterpret_cast<const char*>(captionOverride);
    }
    // Neither source needs a terminator: the search for one stops at the array's own size.
    const size_t room = source == g_drives.WebAddress ? sizeof g_drives.WebAddress : kCaptionOverrideSize;
    const size_t length = std::min(strnlen(source, room), kMaxCaption);
    std::memcpy(captionText, source, length);
    captionText[length] = '\0';
}

}  // namespace norvi
