// The language file: the written layout at its offsets, the 180-byte cut, the reader's tag
// and limit rules, the NUL that only a written line drops, UTF-8 and GBK custom texts, the
// texts LoadTexts takes from it, and a failed write that keeps the old file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/lang/language_file.h"
#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/model_settings.h"
#include "support/file_size_limit.h"

using core_testing::CoreTest;
using core_testing::readFile;
using core_testing::writeFile;
using namespace norvi;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
std::string textAt(const Bytes& b, size_t at, size_t n) {
    return at + n <= b.size() ? std::string(b.begin() + long(at), b.begin() + long(at + n)) : std::string();
}
const std::string kSeparator = std::string(100, '/') + std::string("\0\r\n", 3);
std::string line(const std::string& text) { return text + std::string("\0\r\n", 3); }

// A file as the user leaves it: one separator, the lines given, then the six closing
// separators (618 bytes, so the lines are clear of the reader's last 200 bytes).
Bytes fileWith(const std::string& lines) {
    std::string file = kSeparator + lines;
    for (int i = 0; i < 6; ++i) file += kSeparator;
    return bytesOf(file);
}

using LanguageFileLayout = CoreTest;

TEST_F(LanguageFileLayout, ThreeBlocksOfHeadersAndTaggedEntriesThenSixSeparators) {
    for (auto& table : g_textState.table)
        for (std::string& text : table) text = "T";
    const Bytes file = LanguageFileBytes();
    // Block 0: separator 103, Chinese instructions 387 + 3, separator, English instructions
    // 578 + 3, separator, then 122 entries of 12 bytes ("00-000->T" NUL CR LF).
    // Blocks 1 and 2: headers of 76 + 3 and 117 + 3 bytes between the separators.
    ASSERT_EQ(7306u, file.size());
    EXPECT_EQ(kSeparator, textAt(file, 0, 103));
    EXPECT_EQ("\xC8\xE7\xCF\xC2\xCA\xC7\xB2\xCB", textAt(file, 103, 8));  // 如下是菜 in GBK
    EXPECT_EQ(std::string("\xD7\xB4\xCC\xAC)\0\r\n", 8), textAt(file, 485, 8));  // ...状态) and the line end
    EXPECT_EQ(kSeparator, textAt(file, 493, 103));
    EXPECT_EQ("Here are the contents", textAt(file, 596, 21));
    const std::string address = "We have e-mail address is: translations@norvi.example. Thank you!";
    EXPECT_NE(std::string::npos, textAt(file, 596, 578).find(address));
    EXPECT_EQ(std::string("initial state)\0\r\n", 17), textAt(file, 1160, 17));
    EXPECT_EQ(kSeparator, textAt(file, 1177, 103));
    EXPECT_EQ(line("00-000->T"), textAt(file, 1280, 12));
    EXPECT_EQ(line("00-007->T"), textAt(file, 1280 + 7 * 12, 12));
    EXPECT_EQ(line("00-121->T"), textAt(file, 2732, 12));

    EXPECT_EQ(kSeparator, textAt(file, 2744, 103));
    EXPECT_EQ(line(utf8ToText("如下内容是系统自动生成的。请你不要编辑下面的文字。但是你可以参考下面的内容。")),
              textAt(file, 2847, 79));
    EXPECT_EQ(line("The following is automatically generated. Please do not edit the following text. But you can "
                   "refer to the following!!"),
              textAt(file, 3029, 120));
    EXPECT_EQ(line("01-000->T"), textAt(file, 3252, 12));
    EXPECT_EQ(kSeparator, textAt(file, 4716, 103));
    EXPECT_EQ(line("02-000->T"), textAt(file, 5224, 12));
    EXPECT_EQ(line("02-121->T"), textAt(file, 6676, 12));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(kSeparator, textAt(file, 6688 + 103 * size_t(i), 103)) << i;
}

TEST_F(LanguageFileLayout, TheTablesAreWrittenAsTheyAreWithTheirTabs) {
    const std::string file = [] {
        const Bytes b = LanguageFileBytes();
        return std::string(b.begin(), b.end());
    }();
    EXPECT_NE(std::string::npos, file.find(line("00-004->&Open...\tCtrl+O")));
    EXPECT_NE(std::string::npos, file.find(line("01-046->1 hour automatically save data to file  Norvi.OSC ")));
    EXPECT_NE(std::string::npos, file.find(line("02-004->\xB4\xF2\xBF\xAA\tCtrl+O")));  // 打开 in GBK
}

TEST_F(LanguageFileLayout, EntryTextsAreCutToTheirFirst180BytesBetweenCharacters) {
    struct Case { std::string text; std::string written; };
    const Case cases[] = {
        {std::string(180, 'a'), std::string(180, 'a')},
        {std::string(200, 'b'), std::string(180, 'b')},
        {std::string(179, 'c') + "\xD6\xD0", std::string(179, 'c')},               // 中 would end at 181
        {std::string(178, 'd') + "\xD6\xD0", std::string(178, 'd') + "\xD6\xD0"},
    };
    for (const Case& c : cases) {
        g_textState.table[kEnglish][30] = c.text;
        const Bytes b = LanguageFileBytes();
        const std::string file(b.begin(), b.end());
        EXPECT_NE(std::string::npos, file.find(line("01-030->" + c.written))) << c.text.size();
    }
}

TEST_F(LanguageFileLayout, AFailedWriteKeepsTheOldFileByteForByte) {
    const Bytes old = fileWith(line("00-012->Datei"));
    writeFile(dir.file("Language.txt"), old);
    {
        const testing_support::FileSizeLimit limit(1000);
        EXPECT_EQ(0, WriteLanguageFile());
    }
    EXPECT_EQ(old, readFile(dir.file("Language.txt")));
    EXPECT_EQ((std::vector<std::string>{"Language.txt"}), dir.files());
    EXPECT_EQ(1, WriteLanguageFile());
    EXPECT_EQ(LanguageFileBytes(), readFile(dir.file("Language.txt")));
}

// What the reader takes from a file: the entries found and their texts.
struct Found {
    int entry;
    std::string text;
    bool operator==(const Found&) const = default;
};
std::vector<Found> foundIn(const Bytes& file) {
    const CustomTexts texts = ParseLanguageFile(file);
    std::vector<Found> found;
    for (int k = 0; k < kTextEntries; ++k)
        if (texts.found[k]) found.push_back({k, texts.text[k]});
    return found;
}

TEST(LanguageFileReader, TagsAndLineEnds) {
    struct Case { const char* name; std::string lines; std::vector<Found> found; };
    const std::string nul("\0", 1);
    const Case cases[] = {
        {"written line", line("00-012->Datei"), {{12, "Datei"}}},
        {"no NUL: the last character stays", "00-012->Datei\r\n", {{12, "Datei"}}},
        {"another byte before CR stays", "00-012->Datei!\r\n", {{12, "Datei!"}}},
        {"entry 0", line("00-000->Sprache"), {{0, "Sprache"}}},
        {"entries 1 and 2 are fixed", line("00-001->Englisch") + line("00-002->Chinesisch"), {}},
        {"the English block", line("01-012->File"), {}},
        {"past the last entry", line("00-122->Mehr"), {}},
        {"not a tag", line("00-01x->Datei") + line("0-012->Datei") + line("00_012->Datei"), {}},
        {"an empty text keeps the default", line("00-012->") + "00-013->" + nul + nul + "\r\n", {}},
        {"a later tag wins", line("00-012->Erst") + line("00-012->Dann"), {{12, "Dann"}}},
        {"LF only: runs into the next tag", "00-004->Open\n" + line("00-005->Save"), {{5, "Save"}}},
        {"text up to a NUL", line("00-012->Da" + nul + "tei"), {{12, "Da"}}},
        {"several", line("00-003->Eigene") + line("00-121->Lineal"), {{3, "Eigene"}, {121, "Lineal"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, foundIn(fileWith(c.lines))) << c.name;
}

TEST(LanguageFileReader, ALineEndsWithin200BytesOfItsTag) {
    struct Case { std::string lines; size_t textLength; };  // 0: not found
    const Case cases[] = {
        {line("00-012->" + std::string(180, 'x')), 180},
        {line("00-012->" + std::string(189, 'x')), 189},       // 8 + 189 + 3 = 200
        {line("00-012->" + std::string(190, 'x')), 0},         // 201
        {"00-012->" + std::string(190, 'x') + "\r\n", 190},    // 200 without the NUL
        {line("00-012->" + std::string(200, 'x')), 0},
    };
    for (const Case& c : cases) {
        const std::vector<Found> found = foundIn(fileWith(c.lines));
        EXPECT_EQ(c.textLength == 0 ? 0u : 1u, found.size()) << c.lines.size();
        if (found.size() == 1) {
            EXPECT_EQ(std::string(c.textLength, 'x'), found[0].text) << c.lines.size();
        }
    }
}

TEST(LanguageFileReader, ShortFilesAndTheLast200BytesHoldNoTags) {
    const std::string lines = line("00-012->Datei");
    std::string short150 = kSeparator + lines;
    short150.resize(150, '/');
    EXPECT_EQ(std::vector<Found>{}, foundIn(bytesOf(short150)));
    // The tag 200 bytes before the end or later is not looked at; 201 bytes before it is.
    for (size_t tail : {size_t(200), size_t(201)}) {
        std::string file = kSeparator + kSeparator + lines;
        file += std::string(tail - lines.size(), '/');
        const bool expected = tail == 201;
        EXPECT_EQ(expected, foundIn(bytesOf(file)).size() == 1) << tail;
    }
    EXPECT_EQ(std::vector<Found>{}, foundIn(Bytes{}));
}

TEST(LanguageFileReader, UTF8TextsAreTakenAsUTF8AndOthersAsGbk) {
    // Файл and Öffnen: Öffnen has no GBK code; both come back as they were typed.
    CustomTexts utf8 = ParseLanguageFile(fileWith(line("00-012->Файл") + line("00-004->Öffnen")));
    EXPECT_TRUE(utf8.utf8);
    EXPECT_EQ("Файл", textToUtf8(utf8.text[12].c_str()));
    EXPECT_EQ("Öffnen", textToUtf8(utf8.text[4].c_str()));
    EXPECT_EQ("\xA7\xB6\xA7\xD1\xA7\xDB\xA7\xDD", utf8.text[12]);

    const CustomTexts gbk = ParseLanguageFile(fileWith(line("00-012->\xCE\xC4\xBC\xFE")));  // 文件 in GBK
    EXPECT_FALSE(gbk.utf8);
    EXPECT_EQ("文件", textToUtf8(gbk.text[12].c_str()));

    // One text that is not UTF-8 makes the whole block GBK.
    const CustomTexts mixed = ParseLanguageFile(fileWith(line("00-012->\xCE\xC4\xBC\xFE") + line("00-004->Файл")));
    EXPECT_FALSE(mixed.utf8);
    EXPECT_EQ("Файл", mixed.text[4]);  // its bytes as they stand

    EXPECT_FALSE(ParseLanguageFile(fileWith(line("00-012->Datei"))).utf8);  // ASCII is either
}

using LanguageFileTexts = CoreTest;

TEST_F(LanguageFileTexts, LoadTextsTakesTheCustomEntriesAndEnglishForTheRest) {
    writeFile(dir.file("Language.txt"),
              fileWith(line("00-012->Datei") + line("00-001->Englisch") + line("00-000->Sprache")));
    LoadTexts();
    EXPECT_STREQ("Datei", TextIn(kCustomLanguage, 12));
    EXPECT_STREQ("Sprache", TextIn(kCustomLanguage, 0));
    EXPECT_STREQ("English", TextIn(kCustomLanguage, 1));
    EXPECT_STREQ("Chinese\xD6\xD0\xCE\xC4", TextIn(kCustomLanguage, 2));
    EXPECT_STREQ("&Open...\tCtrl+O", TextIn(kCustomLanguage, 4));
    EXPECT_STREQ("File", TextIn(kEnglish, 12));
    g_settings.language = kCustomLanguage;
    EXPECT_STREQ("Datei", TextEntry(12));
}

TEST_F(LanguageFileTexts, AMissingFileLeavesTheCustomLanguageEnglishAndExitWritesAWholeFile) {
    LoadTexts();
    for (int k = 0; k < kTextEntries; ++k) EXPECT_STREQ(TextIn(kEnglish, k), TextIn(kCustomLanguage, k)) << k;
    ASSERT_EQ(1, WriteLanguageFile());
    const Bytes file = readFile(dir.file("Language.txt"));
    const std::string text(file.begin(), file.end());
    for (const char* tag : {"00-000->", "00-121->", "01-000->", "01-121->", "02-000->", "02-121->"})
        EXPECT_NE(std::string::npos, text.find(tag)) << tag;
    LoadTexts();  // read back: the same texts
    for (int k = 0; k < kTextEntries; ++k) EXPECT_STREQ(TextIn(kEnglish, k), TextIn(kCustomLanguage, k)) << k;
}

TEST_F(LanguageFileTexts, AFifoInPlaceOfTheFileIsRefusedAtOnce) {
    ASSERT_EQ(0, ::mkfifo(dir.file("Language.txt").c_str(), 0600));  // nobody writes to it
    LoadTexts();
    EXPECT_STREQ("File", TextIn(kCustomLanguage, 12));
}

TEST_F(LanguageFileTexts, AUtf8CustomBlockIsWrittenBackInUtf8) {
    writeFile(dir.file("Language.txt"), fileWith(line("00-012->Файл")));
    LoadTexts();
    ASSERT_EQ(1, WriteLanguageFile());
    const Bytes file = readFile(dir.file("Language.txt"));
    const std::string text(file.begin(), file.end());
    EXPECT_NE(std::string::npos, text.find(line("00-012->Файл")));
    EXPECT_NE(std::string::npos, text.find("如下是菜单"));                      // its header in UTF-8 too
    EXPECT_NE(std::string::npos, text.find(line("02-012->\xCE\xC4\xBC\xFE")));  // the Chinese block stays GBK
    LoadTexts();
    EXPECT_EQ("Файл", textToUtf8(TextIn(kCustomLanguage, 12)));
}

}  // namespace
