// The custom channel fields of the extension window: which edits are stored, which come
// back from the stored values, which channel the list selects, and the Frames box.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "app/core/core_fixture.h"
#include "core/control/custom_channel.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/floating_windows.h"
#include "core/state/model_globals.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "core/state/recorded_frames.h"

namespace {

using core_testing::CoreTest;
using namespace norvi;

// Calls the edit, selection and refresh functions directly, with no window, and reads the outcome
// back from the global settings, record and extension state. The parameterised cases each send one
// text through EditCustomField against the same stored values. The plain tests first arrange the
// channel count and the shown or digital flags, then select a channel or refill the fields. Hints
// are compared with the English text table, so hints in another language would fail here. The
// globals outlive a test, so the suites rest on CoreTest, which restores program state before and
// after each one.
std::string hint() { return g_display.hintText ? g_display.hintText : ""; }
std::string english(int entry) { return TextIn(kEnglish, entry); }

// The stored value of a field of channel 2 as text.
std::string stored(CustomField field) {
    // Must stay the channel that CustomEdits::SetUp selects, or the edit and this read would touch
    // different slots.
    const int c = 2;
    switch (field) {
    // A title may fill all 16 bytes with no terminator, so the length is bounded by strnlen rather
    // than left to the string constructor.
    case CustomField::Title: return std::string(g_settings.customTitle[c], strnlen(g_settings.customTitle[c], 16));
    case CustomField::Units: return std::string(g_settings.customUnits[c], strnlen(g_settings.customUnits[c], 16));
    case CustomField::Multiple: return std::to_string(g_settings.customMultiple[c]);
    case CustomField::Divisor: return std::to_string(g_settings.customDivisor[c]);
    case CustomField::Add: return std::to_string(g_settings.customAdd[c]);
    case CustomField::Subtract: return std::to_string(g_settings.customSubtract[c]);
    }
    // The switch has no default: a field without a case of its own would end up here and compare
    // as empty text.
    return {};
}

// One attempted edit. storedAfter is the field's text after the attempt: the new value if it was
// accepted, the one from SetUp if it was refused.
struct EditCase {
    const char* name;
    CustomField field;
    const char* text;
    bool accepted;
    const char* storedAfter;
};
// GoogleTest prints a parameter through this operator; without it a failing case would show up as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const EditCase& c) { return os << c.name; }

class CustomEdits : public CoreTest, public ::testing::WithParamInterface<EditCase> {
protected:
    // The base call comes first because it resets the globals filled in below. The four numbers
    // all differ, so a mix-up between the factor and offset fields shows in the stored text.
    void SetUp() override {
        CoreTest::SetUp();
        g_settings.selectedCustomChannel = 2;
        std::strcpy(g_settings.customTitle[2], "Pressure");
        std::strcpy(g_settings.customUnits[2], "kPa");
        g_settings.customMultiple[2] = 3;
        g_settings.customDivisor[2] = 4;
        g_settings.customAdd[2] = 5;
        g_settings.customSubtract[2] = 6;
        // The limits come from the model globals, so the test sets its own. The cases lie on both
        // sides of them: 1000000 and 1000001 for the multiple, 1000 and 1001 for the addend.
        g_model.maxMultiple = 1000000;
        g_model.maxAddSubtract = 1000;
    }
};

// Checks the return value, the stored value and the refresh request together, since a refused edit
// has to leave the old value and also ask for the field to be filled again.
TEST_P(CustomEdits, AreStoredOnlyWhenAcceptable) {
    const EditCase c = GetParam();
    EXPECT_EQ(c.accepted, EditCustomField(c.field, c.text));
    EXPECT_EQ(c.storedAfter, stored(c.field));
    EXPECT_EQ(c.accepted ? 0 : 1, g_extension.refreshRequest);  // a refused text is replaced by the stored one
}

// The last argument turns each case name into the test's suffix, so names must be unique and free
// of spaces and punctuation. Length counts as well as value: 12 is accepted as an addend with nine
// digits but refused with ten. A multiple may not begin with a zero at all, while an empty addend
// is stored as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomEdits,
    ::testing::Values(EditCase{"TitleOfTenCharacters", CustomField::Title, "Flow meter", true, "Flow meter"},
                      EditCase{"TitleOfElevenCharacters", CustomField::Title, "Flow meters", false, "Pressure"},
                      EditCase{"EmptyTitle", CustomField::Title, "", true, ""},
                      EditCase{"UnitsOfTenCharacters", CustomField::Units, "litre/hour", true, "litre/hour"},
                      EditCase{"UnitsOfElevenCharacters", CustomField::Units, "litres/hour", false, "kPa"},
                      EditCase{"Multiple", CustomField::Multiple, "250", true, "250"},
                      EditCase{"MultipleZero", CustomField::Multiple, "0", false, "3"},
                      EditCase{"MultipleWithLeadingZero", CustomField::Multiple, "012", false, "3"},
                      EditCase{"MultipleEmpty", CustomField::Multiple, "", false, "3"},
                      EditCase{"MultipleAtTheLimit", CustomField::Multiple, "1000000", true, "1000000"},
                      EditCase{"MultipleAboveTheLimit", CustomField::Multiple, "1000001", false, "3"},
                      EditCase{"DivisorZero", CustomField::Divisor, "0", false, "4"},
                      EditCase{"Divisor", CustomField::Divisor, "7", true, "7"},
                      EditCase{"DivisorOfElevenDigits", CustomField::Divisor, "99999999999", false, "4"},
                      EditCase{"AddAtTheLimit", CustomField::Add, "1000", true, "1000"},
                      EditCase{"AddAboveTheLimit", CustomField::Add, "1001", false, "5"},
                      EditCase{"AddWithLeadingZeros", CustomField::Add, "000000012", true, "12"},
                      EditCase{"AddOfTenDigits", CustomField::Add, "0000000012", false, "5"},
                      EditCase{"AddEmptyIsZero", CustomField::Add, "", true, "0"},
                      EditCase{"SubtractZero", CustomField::Subtract, "0", true, "0"},
                      EditCase{"SubtractNotANumber", CustomField::Subtract, "1e3", false, "6"}),
    [](const auto& info) { return std::string(info.param.name); });

using CustomChannel = CoreTest;

// Channels count from 0, so index 8 is the ninth. The edit must report failure and leave that
// slot's title empty.
TEST_F(CustomChannel, AnEditOfAChannelBeyondTheEighthStoresNothing) {
    g_settings.selectedCustomChannel = 8;
    EXPECT_FALSE(EditCustomField(CustomField::Title, "x"));
    EXPECT_EQ('\0', g_settings.customTitle[8][0]);
}

TEST_F(CustomChannel, TheListSelectsACustomisableChannelAndMakesItCurrent) {
    g_drives.ChannelCount = 4;
    // -1 marks a channel as shown and 0 as hidden; only a shown one also becomes the current
    // channel.
    g_drives.ChannelShown[3] = -1;
    SelectCustomChannel(3);
    EXPECT_EQ(3, g_settings.selectedCustomChannel);
    EXPECT_EQ(3, g_drives.CurrentChannel);
    EXPECT_EQ(english(104), hint());
    EXPECT_EQ(1, g_extension.refreshRequest);

    g_drives.ChannelShown[1] = 0;  // a hidden channel is selected, but does not become current
    SelectCustomChannel(1);
    EXPECT_EQ(1, g_settings.selectedCustomChannel);
    EXPECT_EQ(3, g_drives.CurrentChannel);
}

TEST_F(CustomChannel, ADigitalChannelInTheListReturnsTheSelectionToTheLastValidOne) {
    // With five channels, index 4 is within the count, so the digital flag set below is the only
    // reason for the refusal.
    g_drives.ChannelCount = 5;
    g_drives.ChannelShown[2] = -1;
    SelectCustomChannel(2);
    g_drives.DigitalChannel[4] = 1;  // the channel became digital after the list was filled
    // The first selection has already raised the request; clearing it shows that the refused
    // selection raises its own.
    g_extension.refreshRequest = 0;
    SelectCustomChannel(4);
    EXPECT_EQ(english(105), hint());
    EXPECT_EQ(2, g_settings.selectedCustomChannel);
    EXPECT_EQ(1, g_extension.refreshRequest);
    EXPECT_EQ(2, g_drives.CurrentChannel);
}

// Channel 6 is valid among eight and is remembered. Once the count is 4, neither the requested 5
// nor the remembered 6 exists, so the selection ends at 0.
TEST_F(CustomChannel, ALastValidChannelBeyondTheCountFallsBackToTheFirst) {
    g_drives.ChannelCount = 8;
    SelectCustomChannel(6);
    g_drives.ChannelCount = 4;  // another model since
    SelectCustomChannel(5);
    EXPECT_EQ(english(105), hint());
    EXPECT_EQ(0, g_settings.selectedCustomChannel);
}

TEST_F(CustomChannel, TheRefreshShowsTheStoredValuesWithFactorsOfAtLeastOne) {
    g_drives.ChannelCount = 4;
    g_settings.selectedCustomChannel = 1;
    std::memcpy(g_settings.customTitle[1], "0123456789ABCDEF", 16);  // no terminator in the slot
    std::strcpy(g_settings.customUnits[1], "A");
    g_settings.customMultiple[1] = 0;
    g_settings.customDivisor[1] = 9;
    g_settings.customAdd[1] = -12;  // from a settings file; the field cannot type it
    g_settings.customSubtract[1] = 30;
    const CustomFieldTexts t = FillCustomFields();
    EXPECT_EQ(1, t.channel);
    EXPECT_EQ("0123456789ABCDEF", t.title);
    EXPECT_EQ("A", t.units);
    EXPECT_EQ("1", t.multiple);
    // The refresh corrects the setting itself and not just the text shown: the stored 0 has become
    // 1.
    EXPECT_EQ(1u, g_settings.customMultiple[1]);
    EXPECT_EQ("9", t.divisor);
    EXPECT_EQ("-12", t.add);
    EXPECT_EQ("30", t.subtract);
}

TEST_F(CustomChannel, TheRefreshMovesASelectionThatCannotBeCustomisedToTheFirstChannel) {
    // 4 is the first index past a count of four; -3 and 99 are out of range on either side.
    for (int selected : {4, -3, 99}) {
        g_drives.ChannelCount = 4;
        g_settings.selectedCustomChannel = selected;
        EXPECT_EQ(0, FillCustomFields().channel) << selected;
    }
    // Channel 2 is within the count, so here the digital flag alone sends the selection back to 0.
    g_drives.DigitalChannel[2] = 1;
    g_settings.selectedCustomChannel = 2;
    EXPECT_EQ(0, FillCustomFields().channel);
}

TEST_F(CustomChannel, TheFramesBoxSetsTheFrameCount) {
    SetCaptureRequest("250");
    EXPECT_EQ(250, g_recordedFrames.captureRequest);
    // An empty box is stored as 0 and does not keep the previous 250.
    SetCaptureRequest("");
    EXPECT_EQ(0, g_recordedFrames.captureRequest);
}

TEST_F(CustomChannel, EnteringAFieldShowsItsHintAndTheListBecomesActive) {
    ExtensionFieldEntered(ExtensionField::FramesBox);
    EXPECT_EQ(english(78), hint());
    ExtensionFieldEntered(ExtensionField::CustomField);
    EXPECT_EQ(english(104), hint());
    // Entering a text field leaves the flag clear; entering the list sets it and ChannelListLeft
    // clears it again.
    EXPECT_EQ(0, g_extension.listActive);
    ExtensionFieldEntered(ExtensionField::ChannelList);
    EXPECT_EQ(1, g_extension.listActive);
    ChannelListLeft();
    EXPECT_EQ(0, g_extension.listActive);
}

}  // namespace
