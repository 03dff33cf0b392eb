#pragma once
// The extension window's "Custom channel" group and its "Frames" box as rules over the
// stored values: which edits are accepted, which channel the list selects, what the
// fields show after a refresh, and the hints of the fields entered for typing. The Qt
// window hands its texts here (GBK bytes) and shows what comes back.

#include <string>

namespace norvi {

enum class CustomField { Title, Units, Add, Subtract, Multiple, Divisor };
/// Fields that show a hint when they are entered for typing.
enum class ExtensionField { FramesBox, CustomField, ChannelList };

/// Longest custom title or unit, in bytes.
inline constexpr size_t kCustomTextChars = 10;
/// Longest Add or Subtract text, in digits.
inline constexpr size_t kAddSubtractDigits = 9;

/// An edit of a field of the selected custom channel: stored when acceptable (true); else
/// the stored value stays and the refresh request brings it back into the field. Titles
/// and units take at most 10 characters; Multiple and Divisor a number from 1 to
/// maxMultiple written without a leading 0; Add and Subtract a number up to
/// maxAddSubtract of at most 9 digits.
bool EditCustomField(CustomField field, const std::string& text);
/// The channel list chose channel c: a channel below ChannelCount that is not digital is
/// selected (and made current when shown, hint 104); any other returns the selection to
/// the last valid channel (hint 105). Both set the refresh request.
void SelectCustomChannel(int c);

/// What the custom fields show for the selected channel.
struct CustomFieldTexts {
    int channel = 0;
    std::string title, units, add, subtract, multiple, divisor;
};
/// The refresh: a selected channel outside ChannelCount or digital becomes 0, a Multiple
/// or Divisor of 0 becomes 1, and the channel's values as texts.
CustomFieldTexts FillCustomFields();

/// The "Frames" box changed: captureRequest = its number (0 for no digits).
void SetCaptureRequest(const std::string& text);
/// A field was entered for typing (hint 78 or 104); the channel list becomes active.
void ExtensionFieldEntered(ExtensionField field);
/// The channel list lost the keyboard.
void ChannelListLeft();

}  // namespace norvi
