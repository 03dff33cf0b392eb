#pragma once
// The three text tables of 122 numbered texts (0 custom, 1 English, 2 Chinese), the
// language choice at start-up and by the user, and the captions of the extension window.
// Texts are byte strings: ASCII, GBK for Chinese (text_encoding.h turns them into UTF-8).
// LoadTexts runs once per run; a text pointer stays valid from then on.

#include <string>

namespace norvi {

inline constexpr int kTextEntries = 122;
inline constexpr int kLanguages = 3;
inline constexpr int kCustomLanguage = 0;
inline constexpr int kEnglish = 1;
inline constexpr int kChinese = 2;
/// Caption slots of the extension window: 0..11 name entries, 12..99 carry caller texts.
inline constexpr int kCaptionSlots = 100;
inline constexpr int kEntryCaptionSlots = 12;

/// Text entry of a language's table; "" for a language or entry out of range, or before
/// LoadTexts.
const char* TextIn(int language, int entry);
/// Text entry in the current language (g_settings.language; outside 0..2 counts as 0).
const char* TextEntry(int entry);

/// Fills the three tables; once, at the view's creation, before the menus are built.
void LoadTexts();
/// Settles the language from the settings file and, without a complete one, the system
/// language; then rebuilds the menu texts. Returns the language chosen.
int ChooseStartLanguage();
/// ChooseStartLanguage without loading: the settings in memory decide, and the system
/// language when completeBlock is 0 (their load read no whole block). For the first-
/// connection set-up, whose model set-up has just loaded the model's settings.
int SettleLanguage(int completeBlock);
/// The English (1), Chinese (2) and custom (0) language commands; 3 or more, or below 0, is 0.
void SetLanguage(int language);
/// The switch-language command: custom -> English -> Chinese -> custom.
void CycleLanguage();

/// The system language from the locale: 2 (Chinese) when the first of LC_ALL,
/// LC_MESSAGES and LANG that is set and not empty starts with "zh", else 1 (English).
int SystemLanguage();

/// Caption of slot 0..11 in the current language; nullptr for other slots.
const char* ExtensionCaption(int slot);
/// Slots 0..11 first set text to the slot's caption; for every slot 0..99: 1 when text is
/// another pointer than the one last reported for the slot (then remembered), else 0.
/// Slot -1 forgets every remembered pointer (result 0).
int ExtensionCaption(int slot, const char*& text);

/// The menu bar as the texts see it: the Qt side's menus install themselves.
class MenuBarTexts {
public:
    virtual ~MenuBarTexts() = default;
    /// Gives the menu bar the current language's texts.
    virtual void rebuildTexts() = 0;
};
/// Installs the menu bar; nullptr: no menus to rebuild.
void setMenuBarTexts(MenuBarTexts* menuBar);
/// Gives the installed menu bar the current language's texts (nothing without one): the
/// last step of ChooseStartLanguage, SetLanguage and CycleLanguage.
void RebuildMenuTexts();

/// The state of the text tables and the language choice; a test resets it with
/// g_textState = {}.
struct TextState {
    std::string table[kLanguages][kTextEntries];
    int systemLanguage = 0;  // 0: not asked yet this run; else 1 or 2
    const char* reportedCaption[kCaptionSlots] = {};
    MenuBarTexts* menuBar = nullptr;
};
extern TextState g_textState;

}  // namespace norvi
