// The three text tables, their encodings, the language choice at start-up and by the
// user, and the extension window's caption slots.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"

using core_testing::CoreTest;
using namespace norvi;

namespace {

// Unsigned bytes up to the terminating zero, so that GBK bytes from 0x80 on compare equal to the
// tables below even where char is signed.
std::vector<uint8_t> bytesOf(const char* text) { return {text, text + std::char_traits<char>::length(text)}; }

// Counts the menu rebuilds a language operation asks for.
struct CountedMenuBar final : MenuBarTexts {
    int rebuilds = 0;
    void rebuildTexts() override { ++rebuilds; }
};
// Has static lifetime because its address is handed to setMenuBarTexts and LocaleTest's TearDown
// does not take it back.
CountedMenuBar g_menuBar;

// LC_ALL, LC_MESSAGES and LANG as the test sets them, put back afterwards.
class LocaleTest : public CoreTest {
protected:
    // In order of precedence, the first one set deciding. saved_ uses the same indexes.
    static constexpr const char* kVariables[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        CoreTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kVariables[i]);
            // Copies the value, since a later setenv may invalidate the pointer from getenv. An
            // unset variable leaves the optional empty, which TearDown turns back into unset and
            // not into an empty string.
            if (value != nullptr) saved_[i] = value;
        }
        g_menuBar.rebuilds = 0;
        setMenuBarTexts(&g_menuBar);
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) setLocale(kVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        CoreTest::TearDown();
    }
    // Null removes the variable while "" sets it to an empty value; the locale cases below need
    // both.
    static void setLocale(const char* variable, const char* value) {
        if (value == nullptr)
            unsetenv(variable);
        else
            setenv(variable, value, 1);
    }
    static void setLocales(const char* all, const char* messages, const char* lang) {
        setLocale("LC_ALL", all);
        setLocale("LC_MESSAGES", messages);
        setLocale("LANG", lang);
    }

private:
    std::optional<std::string> saved_[3];
};

}  // namespace

using TextTables = CoreTest;

TEST_F(TextTables, EnglishEntriesReadAsWrittenWithTabsAndTrailingBlanks) {
    struct Case { int entry; const char* text; };
    const Case cases[] = {
        {0, "Language"},
        {1, "English"},
        {4, "&Open...\tCtrl+O"},
        {6, "Save &As\tCtrl+A"},
        {17, "Unconnected device"},
        {28, "Size of the screen to the best\tCtrl+R"},
        {39, "Full screen, press (space) key recovery"},
        {46, "1 hour automatically save data to file  Norvi.OSC "},
        {47, "Save the screen data to a file *. TXT "},
        {48, "Connecting.  if the connection is too long, restart the software; or check the device settings!"},
        {66, "Recovery from full screen, press (space) key full screen"},
        {77, "Note: Edit Language.txt file. It is in the software directory. Custom language will be displayed after "
             "you define"},
        {97, "Drivers working in non real-time sampling mode. Each data between two frames is not continuous"},
        {104, "Channel definition,[Title]:identifier;[Units]: V/A/kg/ml etc.;[Add][Subtract][Multiple][Divisor]:"
              "Computational Methods"},
        {119, "Connected to the sound card"},
        {121, "Spanrule"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.text, TextIn(kEnglish, c.entry)) << "entry " << c.entry;
}

// Compares raw bytes, not decoded text, so a table held in another encoding fails here even if it
// would display the same. Chinese characters take two bytes each, ASCII one.
TEST_F(TextTables, ChineseEntriesAreGbkBytes) {
    struct Case { int language; int entry; std::vector<uint8_t> gbk; };
    const Case cases[] = {
        {kChinese, 0, {0xD3, 0xEF, 0xD1, 0xD4}},                                      // 语言
        {kChinese, 4, {0xB4, 0xF2, 0xBF, 0xAA, '\t', 'C', 't', 'r', 'l', '+', 'O'}},  // 打开\tCtrl+O
        {kChinese, 1, {'E', 'n', 'g', 'l', 'i', 's', 'h'}},
        // "Chinese" followed by 中文, the same in English and Chinese
        {kChinese, 2, {'C', 'h', 'i', 'n', 'e', 's', 'e', 0xD6, 0xD0, 0xCE, 0xC4}},
        {kEnglish, 2, {'C', 'h', 'i', 'n', 'e', 's', 'e', 0xD6, 0xD0, 0xCE, 0xC4}},
        // 保存屏幕数据到文件 *.TXT  with its trailing blank
        {kChinese, 47, {0xB1, 0xA3, 0xB4, 0xE6, 0xC6, 0xC1, 0xC4, 0xBB, 0xCA, 0xFD, 0xBE, 0xDD, 0xB5, 0xBD,
                        0xCE, 0xC4, 0xBC, 0xFE, ' ', '*', '.', 'T', 'X', 'T', ' '}},
        // 1小时自动保存数据到文件“Norvi.OSC” with its typographic quotes
        {kChinese, 46, {'1',  0xD0, 0xA1, 0xCA, 0xB1, 0xD7, 0xD4, 0xB6, 0xAF, 0xB1, 0xA3, 0xB4, 0xE6, 0xCA,
                        0xFD, 0xBE, 0xDD, 0xB5, 0xBD, 0xCE, 0xC4, 0xBC, 0xFE, 0xA1, 0xB0, 'N',  'o',  'r',
                        'v',  'i',  '.',  'O',  'S',  'C',  0xA1, 0xB1}},
        {kChinese, 121, {0xC6, 0xC1, 0xC4, 0xBB, 0xB3, 0xDF, 0xD7, 0xD3}},  // 屏幕尺子
    };
    for (const Case& c : cases) EXPECT_EQ(c.gbk, bytesOf(TextIn(c.language, c.entry))) << "entry " << c.entry;
}

TEST_F(TextTables, ChineseEntriesComeBackAsTheirUtf8Texts) {
    struct Case { int entry; const char* utf8; };
    const Case cases[] = {
        {3, "自定义语言文字"},
        {36, "触发开关，只是时域小于100mS/Div 时有效"},
        {49, "已经成功连接到设备!"},
        {60, "启用触发，请用鼠标拖动左测量线的 >--< 标记。调节触发电平(仅时域小于100mS/Div 时有效)"},
        {89, "正在连接设备，请等待。。。"},
        {104, "通道定义,[标题]:识别符号;[单位]:如 伏/安/公斤/毫升 等;[加][减][倍数][除数]:运算方法"},
        {112, "线宽:1像素"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.utf8, textToUtf8(TextIn(kChinese, c.entry))) << "entry " << c.entry;
}

// The custom table has to match the English one in content but not in address. EXPECT_STREQ
// compares the characters, EXPECT_NE on the same two pointers the storage, so a custom table that
// merely pointed at the English texts would fail.
TEST_F(TextTables, EveryEntryIsFilledAndTheCustomTableIsAnEnglishCopy) {
    for (int k = 0; k < kTextEntries; ++k) {
        EXPECT_STRNE("", TextIn(kEnglish, k)) << k;
        EXPECT_STRNE("", TextIn(kChinese, k)) << k;
        EXPECT_STREQ(TextIn(kEnglish, k), TextIn(kCustomLanguage, k)) << k;
        EXPECT_NE(TextIn(kEnglish, k), TextIn(kCustomLanguage, k)) << "a copy of its own, entry " << k;
    }
}

// TextIn answers a bad language or entry with an empty text, never with null. TextEntry treats the
// current language differently: a value such as 9 falls back to the custom table, so entry 12
// still gives a text.
TEST_F(TextTables, OutOfRangeLookupsGiveAnEmptyText) {
    EXPECT_STREQ("", TextIn(3, 0));
    EXPECT_STREQ("", TextIn(-1, 0));
    EXPECT_STREQ("", TextIn(kEnglish, kTextEntries));
    EXPECT_STREQ("", TextIn(kEnglish, -1));
    g_settings.language = 9;  // as a settings block could hold it before it is checked
    EXPECT_EQ(TextIn(kCustomLanguage, 12), TextEntry(12));
}

TEST_F(TextTables, EmptyBeforeLoadTexts) {
    g_textState = {};
    EXPECT_STREQ("", TextIn(kEnglish, 0));
    EXPECT_STREQ("", TextEntry(17));
}

TEST_F(TextTables, EncodingLeavesAsciiAndMarksBadBytes) {
    EXPECT_EQ("Plain ASCII\t1", textToUtf8("Plain ASCII\t1"));
    EXPECT_EQ("", textToUtf8(nullptr));
    // The replacement character U+FFFD is EF BF BD in UTF-8. The literals are split before the B
    // because a hex escape would otherwise swallow it as one more digit. The B itself must
    // survive: only the bad byte is replaced.
    EXPECT_EQ("A\xEF\xBF\xBD" "B", textToUtf8("A\xFF" "B"));    // 0xFF is no GBK lead byte
    EXPECT_EQ("A\xEF\xBF\xBD", textToUtf8("A\xD6"));            // a lead byte cut off at the end
    EXPECT_EQ("\xD6\xD0\x94\x39\xFC\x36x", utf8ToText("中\xF0\x9F\x98\x80x"));  // 😀: GB18030's four bytes
    EXPECT_EQ("中\xF0\x9F\x98\x80x", textToUtf8("\xD6\xD0\x94\x39\xFC\x36x"));
    // In this direction the mark is a plain question mark. C3 announces a two-byte sequence, but x
    // cannot continue it, so C3 alone is replaced and x is kept.
    EXPECT_EQ("?x", utf8ToText("\xC3x"));                      // not UTF-8
}

using LanguageChoice = LocaleTest;

// An empty variable counts as unset and passes the question on, whereas "C" is a real answer: with
// LC_ALL at "C", a Chinese LANG is not reached. Any of the zh forms tried here, with or without
// region and encoding, gives Chinese; the other languages give English.
TEST_F(LanguageChoice, SystemLanguageFollowsTheFirstLocaleVariableSet) {
    struct Case { const char* all; const char* messages; const char* lang; int expected; };
    const Case cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", kChinese},
        {nullptr, nullptr, "en_US.UTF-8", kEnglish},
        {nullptr, nullptr, nullptr, kEnglish},
        {"zh_TW.UTF-8", "en_GB", "en_US", kChinese},
        {"C", nullptr, "zh_CN", kEnglish},
        {"", "zh_CN.GBK", "en_US", kChinese},
        {"", "", "zh", kChinese},
        {nullptr, "de_DE", "zh_CN", kEnglish},
    };
    for (const Case& c : cases) {
        setLocales(c.all, c.messages, c.lang);
        EXPECT_EQ(c.expected, SystemLanguage()) << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                                << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(LanguageChoice, FirstStartWithoutSettingsTakesTheSystemLanguage) {
    struct Case { const char* lang; int expected; };
    for (const Case& c : {Case{"zh_CN.UTF-8", kChinese}, Case{"en_US.UTF-8", kEnglish}, Case{"fr_FR", kEnglish}}) {
        // Without this reset the Chinese answer of the first case would be kept for the other two,
        // as TheSystemIsAskedOncePerRun shows.
        g_textState.systemLanguage = 0;  // a new run
        setLocales(nullptr, nullptr, c.lang);
        g_menuBar.rebuilds = 0;
        EXPECT_EQ(c.expected, ChooseStartLanguage()) << c.lang;
        EXPECT_EQ(c.expected, g_settings.language);
        EXPECT_EQ(1, g_menuBar.rebuilds);
    }
}

// The system is set to Chinese so that neither expected result can come from it. A stored 0 is a
// real choice, the custom language, and must not be taken for a missing setting. The language sits
// at the very start of the block, so byte 0 alone selects it.
TEST_F(LanguageChoice, AStoredChoiceWinsOverTheSystemLanguage) {
    setLocales(nullptr, nullptr, "zh_CN.UTF-8");
    std::vector<uint8_t> block(sizeof(ModelSettings), 0);  // language 0: custom
    core_testing::writeFile(dir.file("Norvi.cfg"), block);
    EXPECT_EQ(kCustomLanguage, ChooseStartLanguage());

    block[0] = 1;  // English
    core_testing::writeFile(dir.file("Norvi.cfg"), block);
    EXPECT_EQ(kEnglish, ChooseStartLanguage());
}

// The languages run from 0 to 2, so 7 names none. The file still counts as a stored choice, and
// the result is the custom language, not the system's.
TEST_F(LanguageChoice, AStoredLanguageOutOfRangeCountsAsCustom) {
    std::vector<uint8_t> block(sizeof(ModelSettings), 0);
    block[0] = 7;
    core_testing::writeFile(dir.file("Norvi.cfg"), block);
    EXPECT_EQ(kCustomLanguage, ChooseStartLanguage());
}

// No settings file exists here, so both calls depend on the system language. The second keeps the
// first answer although LANG has changed in between.
TEST_F(LanguageChoice, TheSystemIsAskedOncePerRun) {
    setLocales(nullptr, nullptr, "zh_CN.UTF-8");
    EXPECT_EQ(kChinese, ChooseStartLanguage());
    setLocales(nullptr, nullptr, "en_US.UTF-8");
    EXPECT_EQ(kChinese, ChooseStartLanguage());
}

TEST_F(LanguageChoice, SetLanguageShowsTheLanguageFileNoteInTheChosenLanguage) {
    struct Case { int k; int expected; };
    const Case cases[] = {{1, kEnglish}, {2, kChinese}, {0, kCustomLanguage}, {3, kCustomLanguage},
                          {7, kCustomLanguage}, {-1, kCustomLanguage}};
    for (const Case& c : cases) {
        // Starting from English each time makes the first case a change to the language already
        // set, which still has to rebuild the menu once.
        g_settings.language = 1;
        g_menuBar.rebuilds = 0;
        SetLanguage(c.k);
        EXPECT_EQ(c.expected, g_settings.language) << c.k;
        // Compares pointers, not characters. Entry 77 reads the same in the English and custom
        // tables, so only the address tells whether the hint came from the table of the language
        // just chosen.
        EXPECT_EQ(TextIn(c.expected, 77), g_display.hintText) << c.k;
        EXPECT_EQ(1, g_menuBar.rebuilds);
    }
    SetLanguage(kEnglish);
    EXPECT_STREQ("Note: Edit Language.txt file. It is in the software directory. Custom language will be displayed "
                 "after you define",
                 g_display.hintText);
}

// The order is 0, 1, 2 and back to 0; starting at Chinese tests the wrap first. Each hint is taken
// before the switch, so the step from Chinese to custom is announced in Chinese. The second step
// is checked by address, because the custom and English texts are equal.
TEST_F(LanguageChoice, CycleGoesCustomEnglishChineseAndHintsInTheLanguageBefore) {
    g_settings.language = kChinese;
    CycleLanguage();
    EXPECT_EQ(kCustomLanguage, g_settings.language);
    EXPECT_EQ(TextIn(kChinese, 50), g_display.hintText);
    EXPECT_EQ("转换语言", textToUtf8(g_display.hintText));
    CycleLanguage();
    EXPECT_EQ(kEnglish, g_settings.language);
    EXPECT_EQ(TextIn(kCustomLanguage, 50), g_display.hintText);
    CycleLanguage();
    EXPECT_EQ(kChinese, g_settings.language);
    EXPECT_STREQ("Switch language", g_display.hintText);
    EXPECT_EQ(3, g_menuBar.rebuilds);
}

using ExtensionCaptions = CoreTest;

TEST_F(ExtensionCaptions, SlotsNameTheirEntriesInTheCurrentLanguage) {
    // The index is the slot and the value its text entry. The entries are not one run: slot 3 is
    // entry 86, slot 4 jumps to 98 and slot 10 from 103 to 108, so a slot cannot be turned into an
    // entry by adding a constant.
    const int entries[kEntryCaptionSlots] = {83, 84, 85, 86, 98, 99, 100, 101, 102, 103, 108, 109};
    g_settings.language = kChinese;
    for (int slot = 0; slot < kEntryCaptionSlots; ++slot)
        EXPECT_EQ(TextIn(kChinese, entries[slot]), ExtensionCaption(slot)) << slot;
    g_settings.language = kEnglish;
    EXPECT_STREQ("Continuous Capture", ExtensionCaption(0));
    EXPECT_STREQ("Subtract", ExtensionCaption(11));
    // Slots outside 0 to 11 give null here, unlike TextIn, which gives an empty text.
    EXPECT_EQ(nullptr, ExtensionCaption(12));
    EXPECT_EQ(nullptr, ExtensionCaption(-1));
}

// The two-argument form remembers the last text per slot and returns 1 when it differs. For a
// caption slot such as 4 it fills in the text itself; for slot 20 the caller brings the text.
TEST_F(ExtensionCaptions, ReportAChangeOncePerNewText) {
    const char* text = nullptr;
    EXPECT_EQ(1, ExtensionCaption(4, text));
    EXPECT_STREQ("Custom channel", text);
    EXPECT_EQ(0, ExtensionCaption(4, text));

    g_settings.language = kCustomLanguage;  // same bytes, other table: reported once
    // The custom entry has the same characters as the English one, yet it is reported, so equal
    // characters alone do not make a text count as unchanged.
    EXPECT_EQ(1, ExtensionCaption(4, text));
    EXPECT_EQ(0, ExtensionCaption(4, text));

    const char* own = "12.5 V";
    EXPECT_EQ(1, ExtensionCaption(20, own));
    EXPECT_EQ(0, ExtensionCaption(20, own));
    const char* other = "13.0 V";
    EXPECT_EQ(1, ExtensionCaption(20, other));

    // Slot -1 is a command, not a slot: it returns 0 and clears the memory of both kinds of slot,
    // so the unchanged texts of 4 and 20 are each reported once more.
    EXPECT_EQ(0, ExtensionCaption(-1, text));  // forget everything
    EXPECT_EQ(1, ExtensionCaption(4, text));
    EXPECT_EQ(1, ExtensionCaption(20, other));

    // Slots out of range report no change, even for a text they have not been given before. Of the
    // negative numbers tried, -2 is merely out of range.
    EXPECT_EQ(0, ExtensionCaption(100, other));
    EXPECT_EQ(0, ExtensionCaption(-2, other));
}
