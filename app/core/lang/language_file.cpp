#include "core/lang/language_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/lang/text_encoding.h"
#include "core/settings/settings_files.h"
#include "platform/regular_file.h"

namespace norvi {

LanguageFileState g_languageFile;

namespace {

constexpr int kBlocks = 3;
constexpr size_t kSeparatorLength = 100;
constexpr int kClosingSeparators = 6;
constexpr char kLineEnd[] = {'\0', '\r', '\n'};
constexpr size_t kHeaderLimit = 800;
constexpr size_t kEntryLimit = 180;
constexpr size_t kTagLength = 8;    // "BB-NNN->"
constexpr size_t kLineWindow = 200;  // a tag's line ends within this many bytes of its start
constexpr size_t kReadLimit = 444'600;
constexpr size_t kShortestFile = 200;
constexpr int kFirstTranslatedEntry = 3;  // entries 1 and 2 name the two fixed languages

// Headers of the custom block (0) and of the two generated blocks, in UTF-8.
constexpr char kCustomChineseStart[] =
    "如下是菜单和提示信息内容，请先关闭软件。然后编辑下面的文字，并保存Language.txt文件。在下次打开软件后，"
    "请你选择[自定义语言文字]。那时。软件上将显示你编辑的菜单和提示信息。如果你愿意把你的成果和别人共享。"
    "请你把文件发到我们的邮箱。我们将把它提供给别人。我们的电子邮箱地址是：";
constexpr char kCustomChineseEnd[] =
    " 。谢谢！(注意：请备份Language.txt文件。软件可能出现意外。那时将会还原这份文件到初始状态)";
constexpr char kCustomEnglishStart[] =
    "Here are the contents of menus and prompts, turn off the software. Then edit the following text, and save "
    "Language.txt file. In the next time you open the software, please select [Custom language]. The software "
    "will show you to edit the menus and prompts.If you are willing to put your results and share them with "
    "others. Please send the file to our mailbox. We will provide it to others. We have e-mail address is: ";
constexpr char kCustomEnglishEnd[] =
    ". Thank you!(Note: Please backup Language.txt file. Software may be unexpected. Then the document will be "
    "restored to the initial state)";
constexpr char kGeneratedChinese[] = "如下内容是系统自动生成的。请你不要编辑下面的文字。但是你可以参考下面的内容。";
constexpr char kGeneratedEnglish[] =
    "The following is automatically generated. Please do not edit the following text. But you can refer to the "
    "following!!";

bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }

int digitsAt(std::span<const uint8_t> bytes, size_t at, size_t count) {
    int value = 0;
    for (size_t i = 0; i < count; ++i) value = value * 10 + (bytes[at + i] - '0');
    return value;
}

bool isTag(std::span<const uint8_t> b, size_t at) {
    return isDigit(b[at]) && isDigit(b[at + 1]) && b[at + 2] == '-' && isDigit(b[at + 3]) && isDigit(b[at + 4]) &&
           isDigit(b[at + 5]) && b[at + 6] == '-' && b[at + 7] == '>';
}

bool isCustomEntry(int block, int entry) {
    return block == 0 && (entry == 0 || (entry >= kFirstTranslatedEntry && entry < kTextEntries));
}

// Where the line of the tag at `tag` ends: the text's end (its CR) and the scan's next
// position. A line without CR LF within its window, or whose text runs into the next tag,
// gives no text.
struct Line {
    bool complete = false;
    size_t textEnd = 0;
    size_t next = 0;
};
Line lineAfterTag(std::span<const uint8_t> b, size_t tag) {
    const size_t textStart = tag + kTagLength;
    const size_t windowEnd = std::min(b.size(), tag + kLineWindow);
    size_t cr = 0;
    for (size_t k = textStart + 1; k < windowEnd && cr == 0; ++k)
        if (b[k] == '\n' && b[k - 1] == '\r') cr = k - 1;
    if (cr == 0) return {false, 0, tag + 1};
    // "-", three bytes, "-", ">" in the text: it ran into the next tag, which starts two
    // digits before.
    for (size_t k = textStart; k + 5 < cr; ++k)
        if (b[k] == '-' && b[k + 4] == '-' && b[k + 5] == '>') return {false, 0, k - 2};
    return {true, cr, cr + 2};
}

// A line's text: up to its CR, without the NUL a written line ends with, and up to its
// first NUL as every text of the tables is.
std::string textOf(std::span<const uint8_t> b, size_t from, size_t end) {
    if (end > from && b[end - 1] == 0) --end;
    std::string text(reinterpret_cast<const char*>(b.data() + from), end - from);
    return text.substr(0, text.find('\0'));
}

void takeEncoding(CustomTexts& texts) {
    bool utf8 = true, ascii = true;
    for (int k = 0; k < kTextEntries; ++k) {
        if (!texts.found[k]) continue;
        utf8 = utf8 && isUtf8(texts.text[k]);
        ascii = ascii && std::all_of(texts.text[k].begin(), texts.text[k].end(),
                                     [](char c) { return (unsigned char)c < 0x80; });
    }
    texts.utf8 = utf8 && !ascii;
    if (!texts.utf8) return;
    for (int k = 0; k < kTextEntries; ++k)
        if (texts.found[k]) texts.text[k] = utf8ToText(texts.text[k]);
}

// The longest start of text of at most limit bytes that ends between two characters.
std::string cutAtCharacter(const std::string& text, size_t limit, bool utf8) {
    if (text.size() <= limit) return text;
    size_t end = 0;
    if (utf8) {
        end = limit;
        while (end > 0 && ((unsigned char)text[end] & 0xC0) == 0x80) --end;
    } else {
        // GBK characters are one byte (ASCII) or two; the four-byte form has a digit second.
        for (size_t length = 0; end < text.size(); end += length) {
            const auto lead = (unsigned char)text[end];
            const bool four = lead >= 0x81 && end + 1 < text.size() && isDigit(uint8_t(text[end + 1]));
            length = lead < 0x80 ? 1 : four ? 4 : 2;
            if (end + length > limit) break;
        }
    }
    return text.substr(0, end);
}

class FileBuilder {
public:
    void separator() {
        bytes_.insert(bytes_.end(), kSeparatorLength, '/');
        lineEnd();
    }
    void line(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        lineEnd();
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    void lineEnd() { bytes_.insert(bytes_.end(), std::begin(kLineEnd), std::end(kLineEnd)); }
    std::vector<uint8_t> bytes_;
};

std::string tagOf(int block, int entry) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%02d-%03d->", block, entry);
    return tag;
}

// A header line in the block's encoding: the program's texts, or UTF-8 for a custom
// block the user keeps in UTF-8.
std::string headerText(const std::string& utf8, bool blockUtf8) {
    return cutAtCharacter(blockUtf8 ? utf8 : utf8ToText(utf8), kHeaderLimit, blockUtf8);
}

void appendBlock(FileBuilder& file, int block) {
    const bool custom = block == kCustomLanguage;
    const bool utf8 = custom && g_languageFile.customUtf8;
    const std::string address = kTranslationsAddress;
    file.separator();
    file.line(headerText(custom ? kCustomChineseStart + address + kCustomChineseEnd : kGeneratedChinese, utf8));
    file.separator();
    file.line(headerText(custom ? kCustomEnglishStart + address + kCustomEnglishEnd : kGeneratedEnglish, utf8));
    file.separator();
    for (int k = 0; k < kTextEntries; ++k) {
        const std::string text = utf8 ? textToUtf8(TextIn(block, k)) : std::string(TextIn(block, k));
        file.line(tagOf(block, k) + cutAtCharacter(text, kEntryLimit, utf8));
    }
}

std::string languageFilePath() {
    return programDir.empty() ? std::string(kLanguageFileName) : ProgramFilePath(kLanguageFileName);
}

// Up to limit bytes of the file at path; none when it cannot be read. Anything but a
// regular file (a FIFO put in its place) is refused at once instead of blocking the start.
std::vector<uint8_t> readFileStart(const std::string& path, size_t limit) {
    platform::FileBytes file = platform::readRegularFile(path, limit, platform::Oversize::KeepStart);
    return file.ok() ? std::move(file.bytes) : std::vector<uint8_t>{};
}

}  // namespace

CustomTexts ParseLanguageFile(std::span<const uint8_t> bytes) {
    CustomTexts texts;
    if (bytes.size() < kShortestFile) return texts;
    // No new tag in the last 200 bytes (a written file ends with six separator lines).
    const size_t scanEnd = bytes.size() - kLineWindow;
    for (size_t at = 0; at < scanEnd;) {
        if (!isTag(bytes, at)) {
            ++at;
            continue;
        }
        const int block = digitsAt(bytes, at, 2);
        const int entry = digitsAt(bytes, at + 3, 3);
        if (!isCustomEntry(block, entry)) {
            at += kTagLength;
            continue;
        }
        const Line line = lineAfterTag(bytes, at);
        if (line.complete) {
            std::string text = textOf(bytes, at + kTagLength, line.textEnd);
            if (!text.empty()) {  // an empty text leaves the entry its default
                texts.text[entry] = std::move(text);
                texts.found[entry] = true;
            }
        }
        at = line.next;
    }
    takeEncoding(texts);
    return texts;
}

std::vector<uint8_t> LanguageFileBytes() {
    FileBuilder file;
    for (int block = 0; block < kBlocks; ++block) appendBlock(file, block);
    for (int i = 0; i < kClosingSeparators; ++i) file.separator();
    return file.take();
}

int WriteLanguageFile() {
    const std::vector<uint8_t> bytes = LanguageFileBytes();
    return ReplaceFileWith(ProgramFilePath(kLanguageFileName), bytes.data(), bytes.size());
}

void ReadLanguageFile(std::string (&table)[kTextEntries], bool (&found)[kTextEntries]) {
    const std::vector<uint8_t> bytes = readFileStart(languageFilePath(), kReadLimit);
    const CustomTexts texts = ParseLanguageFile(bytes);
    g_languageFile.customUtf8 = texts.utf8;
    for (int k = 0; k < kTextEntries; ++k) {
        if (!texts.found[k]) continue;
        table[k] = texts.text[k];
        found[k] = true;
    }
}

}  // namespace norvi
