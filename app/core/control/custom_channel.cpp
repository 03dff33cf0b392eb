/*
 * Checks texts typed in the extension window against their limits and keeps the accepted values in
 * g_settings for the selected custom channel. SelectCustomChannel decides which channel that is,
 * EditCustomField writes its values and FillCustomFields turns them back into texts. A value that
 * fails its check, or a new selection, raises g_extension.refreshRequest so that the fields are
 * filled again from what is stored.
 */
#include "core/control/custom_channel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/floating_windows.h"
#include "core/state/model_globals.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

namespace norvi {
namespace {

constexpr int kFramesBoxEntry = 78;
constexpr int kCustomFieldEntry = 104;
constexpr int kNotCustomisableEntry = 105;

// The number a digits-only field holds; more than 10 digits, or any other character,
// gives a value above every limit.
int64_t valueOf(const std::string& text) {
    // Ten digits give at most 9999999999, so the sum below cannot overflow, and 2^40 =
    // 1099511627776 cannot be mistaken for a typed number. An empty text leaves 0.
    constexpr int64_t kTooLarge = int64_t(1) << 40;
    if (text.size() > 10) return kTooLarge;
    int64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return kTooLarge;
        value = value * 10 + (ch - '0');
    }
    return value;
}

bool customisable(int c) { return c >= 0 && c < g_drives.ChannelCount && c < kMaxChannels && !g_drives.DigitalChannel[c]; }

bool storeText(char (&slot)[16], const std::string& text) {
    // At most 10 bytes go into 16, so the zero fill leaves a terminator and no remains of a longer
    // old text.
    if (text.size() > kCustomTextChars) return false;
    std::memset(slot, 0, sizeof slot);
    std::memcpy(slot, text.data(), text.size());
    return true;
}

bool storeFactor(uint32_t& stored, const std::string& text) {
    const int64_t value = valueOf(text);
    // An empty text has value 0 and is refused before text[0] is looked at; "012" is refused for
    // its leading 0.
    if (value == 0 || value > g_model.maxMultiple || text[0] == '0') return false;
    stored = uint32_t(value);
    return true;
}

bool storeOffset(int32_t& stored, const std::string& text) {
    const int64_t value = valueOf(text);
    // There is no test for 0 here: an empty text counts as 0. The length test refuses ten digits
    // even when leading zeros keep the value small.
    if (value > g_model.maxAddSubtract || text.size() > kAddSubtractDigits) return false;
    stored = int32_t(value);
    return true;
}

std::string textOf(const char (&slot)[16]) { return std::string(slot, strnlen(slot, sizeof slot)); }

}  // namespace

bool EditCustomField(CustomField field, const std::string& text) {
    const int c = g_settings.selectedCustomChannel;
    // Guards the array accesses below; out of range, nothing is stored and no refresh is
    // requested.
    if (c < 0 || c >= kMaxChannels) return false;
    ModelSettings& s = g_settings;
    bool stored = false;
    switch (field) {
    case CustomField::Title: stored = storeText(s.customTitle[c], text); break;
    case CustomField::Units: stored = storeText(s.customUnits[c], text); break;
    case CustomField::Multiple: stored = storeFactor(s.customMultiple[c], text); break;
    case CustomField::Divisor: stored = storeFactor(s.customDivisor[c], text); break;
    case CustomField::Add: stored = storeOffset(s.customAdd[c], text); break;
    case CustomField::Subtract: stored = storeOffset(s.customSubtract[c], text); break;
    }
    if (!stored) g_extension.refreshRequest = 1;
    return stored;
}

void SelectCustomChannel(int c) {
    g_settings.selectedCustomChannel = c;
    if (customisable(c)) {
        if (g_drives.ChannelShown[c] & 1) g_drives.CurrentChannel = c;
        g_extension.lastValidChannel = c;
        g_display.hintText = TextEntry(kCustomFieldEntry);
    } else {
        // The remembered channel may lie beyond the present ChannelCount; the selection then falls
        // back to 0.
        if (g_extension.lastValidChannel >= g_drives.ChannelCount) g_extension.lastValidChannel = 0;
        g_settings.selectedCustomChannel = g_extension.lastValidChannel;
        g_display.hintText = TextEntry(kNotCustomisableEntry);
    }
    g_extension.refreshRequest = 1;
}

CustomFieldTexts FillCustomFields() {
    ModelSettings& s = g_settings;
    if (!customisable(s.selectedCustomChannel)) s.selectedCustomChannel = 0;
    const int c = s.selectedCustomChannel;
    // The 1 is written into the settings themselves, not just into the text shown.
    if (s.customMultiple[c] == 0) s.customMultiple[c] = 1;
    if (s.customDivisor[c] == 0) s.customDivisor[c] = 1;
    CustomFieldTexts texts;
    texts.channel = c;
    texts.title = textOf(s.customTitle[c]);
    texts.units = textOf(s.customUnits[c]);
    texts.multiple = std::to_string(s.customMultiple[c]);
    texts.divisor = std::to_string(s.customDivisor[c]);
    texts.add = std::to_string(s.customAdd[c]);
    texts.subtract = std::to_string(s.customSubtract[c]);
    return texts;
}

void SetCaptureRequest(const std::string& text) {
    constexpr int64_t kLargestRequest = 9999;  // the box takes 4 digits
    const int64_t value = valueOf(text);
    // Other characters or a number above 9999 also end as 0, which CaptureStep takes as no
    // capture.
    g_recordedFrames.captureRequest = value <= kLargestRequest ? int(value) : 0;
}

void ExtensionFieldEntered(ExtensionField field) {
    g_display.hintText = TextEntry(field == ExtensionField::FramesBox ? kFramesBoxEntry : kCustomFieldEntry);
    if (field == ExtensionField::ChannelList) g_extension.listActive = 1;
}

void ChannelListLeft() { g_extension.listActive = 0; }

}  // namespace norvi
