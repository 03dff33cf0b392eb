/*
 * Fills the three language tables and answers every text lookup from them. The language number
 * itself lives in g_settings, where the start-up choice and the language commands write it before
 * the menu bar is told to rebuild; lookups read it afresh each time. Callers get pointers into
 * g_textState's strings, so LoadTexts must run before texts are used, and filling the tables again
 * could leave kept pointers dangling.
 */
#include "core/lang/text_tables.h"

#include <cstdlib>
#include <cstring>

#include "core/lang/language_file.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_sources.h"
#include "core/settings/settings_files.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"

namespace norvi {

TextState g_textState;

namespace {

constexpr int kSwitchLanguageEntry = 50;
constexpr int kLanguageFileNoteEntry = 77;
constexpr int kEnglishNameEntry = 1;  // "English" and "Chinese中文", the same in every language
constexpr int kChineseNameEntry = 2;
// Slot i of the extension window shows this entry.
constexpr int kCaptionEntry[kEntryCaptionSlots] = {83, 84, 85, 86, 98, 99, 100, 101, 102, 103, 108, 109};

int languageInUse() {
    const int language = g_settings.language;
    return language >= 0 && language < kLanguages ? language : kCustomLanguage;
}

}  // namespace

const char* TextIn(int language, int entry) {
    if (language < 0 || language >= kLanguages || entry < 0 || entry >= kTextEntries) return "";
    return g_textState.table[language][entry].c_str();
}

const char* TextEntry(int entry) { return TextIn(languageInUse(), entry); }

void LoadTexts() {
    bool found[kTextEntries] = {};
    // The file is read first because found decides below which custom entries stay; with nothing
    // marked, the whole custom table becomes a copy of English.
    ReadLanguageFile(g_textState.table[kCustomLanguage], found);
    for (int k = 0; k < kTextEntries; ++k) {
        g_textState.table[kEnglish][k] = utf8ToText(kEnglishTexts[k]);
        g_textState.table[kChinese][k] = utf8ToText(kChineseTextsUtf8[k]);
        // An entry the file did not supply is a copy of English (its own string, so that a
        // language change re-reports every caption); the two language names always are.
        if (!found[k] || k == kEnglishNameEntry || k == kChineseNameEntry)
            g_textState.table[kCustomLanguage][k] = g_textState.table[kEnglish][k];
    }
}

int SystemLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, but the first non-empty one decides alone:
        // LC_ALL=de_DE with LANG=zh_CN gives English.
        if (value == nullptr || value[0] == '\0') continue;
        return std::strncmp(value, "zh", 2) == 0 ? kChinese : kEnglish;
    }
    return kEnglish;
}

int ChooseStartLanguage() { return SettleLanguage(LoadSettings()); }

int SettleLanguage(int completeBlock) {
    if (completeBlock == 0) {
        if (g_textState.systemLanguage == 0) g_textState.systemLanguage = SystemLanguage();
        // Only a Chinese system overrides the settings; otherwise the language already in
        // g_settings stands.
        if (g_textState.systemLanguage == kChinese) g_settings.language = kChinese;
    }
    g_settings.language = languageInUse();
    RebuildMenuTexts();
    return g_settings.language;
}

void SetLanguage(int language) {
    if (language < 0 || language >= kLanguages) language = kCustomLanguage;
    g_settings.language = language;
    g_display.hintText = TextIn(language, kLanguageFileNoteEntry);
    RebuildMenuTexts();
}

void CycleLanguage() {
    const int before = languageInUse();
    // The hint is fetched before the change, so it appears in the language being left.
    g_display.hintText = TextIn(before, kSwitchLanguageEntry);
    g_settings.language = (before + 1) % kLanguages;
    RebuildMenuTexts();
}

const char* ExtensionCaption(int slot) {
    if (slot < 0 || slot >= kEntryCaptionSlots) return nullptr;
    return TextEntry(kCaptionEntry[slot]);
}

int ExtensionCaption(int slot, const char*& text) {
    if (slot == -1) {
        for (const char*& reported : g_textState.reportedCaption) reported = nullptr;
        return 0;
    }
    if (slot < 0 || slot >= kCaptionSlots) return 0;
    if (slot < kEntryCaptionSlots) text = ExtensionCaption(slot);
    // Addresses are compared, not contents: equal words from two tables count as a change, while a
    // caller's buffer rewritten in place does not.
    if (text == g_textState.reportedCaption[slot]) return 0;
    g_textState.reportedCaption[slot] = text;
    return 1;
}

// The menu bar is borrowed and not deleted here, so install nullptr before it is destroyed.
void setMenuBarTexts(MenuBarTexts* menuBar) { g_textState.menuBar = menuBar; }

void RebuildMenuTexts() {
    if (g_textState.menuBar != nullptr) g_textState.menuBar->rebuildTexts();
}

}  // namespace norvi
