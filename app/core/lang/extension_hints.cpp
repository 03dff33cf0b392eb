/*
 * Looks up a hint by its enum value in the language set at the time of the call. The first call
 * builds both language tables from the UTF-8 literals, and later calls only index them. The tables
 * are never changed afterwards, so the returned pointers stay good when the language is switched.
 */
#include "core/lang/extension_hints.h"

#include <array>
#include <string>

#include "core/lang/text_encoding.h"
#include "core/lang/text_tables.h"
#include "core/state/model_settings.h"

namespace norvi {
namespace {

struct HintTexts {
    const char* english;
    const char* chineseUtf8;
};

// In the order of ExtensionHint.
constexpr HintTexts kHints[] = {
    {"This recorded frame has been overwritten by newer data; it cannot be shown",
     "此捕捉帧的数据已被新数据覆盖，无法显示"},
    {"The recorded frames of this file are back: choose them with < and > in the extensions window",
     "已恢复此文件的捕捉帧：请在扩展功能窗口中用 < 和 > 选择"},
    {"The recorded frames file beside this data file is damaged and was not used",
     "此数据文件旁的捕捉帧文件已损坏，未被使用"},
    {"The recorded frames file beside this data file belongs to other data and was not used",
     "此数据文件旁的捕捉帧文件属于其它数据，未被使用"},
    {"Every recorded frame was saved to the text file", "所有捕捉帧已保存到文本文件"},
    {"No recorded frames to save: capture frames first", "没有可保存的捕捉帧：请先捕捉"},
    {"The screen ruler program spanrule is not in the software directory (or cannot be run)",
     "软件目录里没有屏幕尺子程序 spanrule (或不能运行)"},
    {"The screen ruler program could not be started", "屏幕尺子程序无法启动"},
};
constexpr size_t kHintCount = std::size(kHints);

// Owns the strings behind the returned pointers; the Chinese ones are converted here once, because
// the program's texts are GBK bytes and not UTF-8.
struct HintTables {
    std::array<std::string, kHintCount> english, chinese;
    HintTables() {
        for (size_t i = 0; i < kHintCount; ++i) {
            english[i] = kHints[i].english;
            chinese[i] = utf8ToText(kHints[i].chineseUtf8);
        }
    }
};

}  // namespace

const char* ExtensionHintText(ExtensionHint hint) {
    static const HintTables tables;
    const size_t i = size_t(hint);
    // The cast to size_t makes a negative value huge, so this one test catches values on both
    // sides of the table.
    if (i >= kHintCount) return "";
    return (g_settings.language == kChinese ? tables.chinese : tables.english)[i].c_str();
}

}  // namespace norvi
