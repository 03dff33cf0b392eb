#include "core/commands/toolbar_tips.h"

#include "core/commands/menu_commands.h"
#include "core/lang/text_tables.h"

namespace norvi {
namespace {

struct ButtonTip {
    uint32_t id;
    int entry;
};
// The texts that describe the buttons; entries 32 to 42 are there for them.
constexpr ButtonTip kTips[] = {
    {32814, 30}, {32815, 31},  {32848, 96}, {32809, 35}, {32808, 36}, {32807, 37}, {32835, 41},
    {32834, 42}, {57603, 5},   {57601, 4},  {32773, 40}, {32810, 38}, {32859, 111},
};
constexpr int kVoltsUpEntry = 33;
constexpr int kVoltsDownEntry = 34;

// A menu caption as a tip: without its mnemonic mark and its accelerator after the tab.
std::string withoutMenuMarks(const char* caption) {
    std::string tip;
    for (const char* p = caption; *p != '\0' && *p != '\t'; ++p)
        if (*p != '&') tip += *p;
    return tip;
}

}  // namespace

std::string ToolbarTip(uint32_t id) {
    int channel = 0, direction = 0;
    if (VoltageButton(id, channel, direction))
        return "CH" + std::to_string(channel + 1) + " " + TextEntry(direction < 0 ? kVoltsDownEntry : kVoltsUpEntry);
    for (const ButtonTip& tip : kTips)
        if (tip.id == id) return withoutMenuMarks(TextEntry(tip.entry));
    return {};
}

}  // namespace norvi
