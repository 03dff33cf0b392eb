/*
 * Supplies the menu bar's captions, removals and language ticks as plain data and small queries.
 * The two tables pair menu places with text entries, while the functions work out what depends on
 * the device, the channels in g_drives and the chosen language. Nothing here changes that state or
 * touches a menu.
 */
#include "core/lang/menu_texts.h"

#include "core/lang/text_tables.h"
#include "core/state/channel_scale.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

namespace norvi {

// Each row carries its own position, so the order is free: {6, 87} stands last yet gives position
// 6 entry 87.
const TopMenuText kTopMenuTexts[kTopMenuTextCount] = {
    {0, 12}, {1, 13}, {2, 14}, {3, 116}, {4, 110}, {5, 15}, {8, 0}, {7, 16}, {6, 87},
};

const MenuItemText kMenuItemTexts[kMenuItemTextCount] = {
    {57601, 4},   {57603, 5},   {57604, 6},   {32771, 7},   {32772, 8},   {57665, 9},   {32773, 10},
    {32774, 11},  {32775, 1},   {32776, 2},   {32777, 18},  {32778, 19},  {32779, 20},  {32780, 21},
    {32835, 22},  {32834, 23},  {32833, 24},  {57664, 25},  {32808, 26},  {32807, 27},  {32847, 28},
    {32836, 3},   {32849, 106}, {32860, 112}, {32861, 113}, {32862, 114}, {32863, 115}, {32875, 120},
    {32876, 121},
};

namespace {
constexpr int kUnconnectedEntry = 17;

struct LanguageItem {
    uint32_t commandId;
    int language;
};
// These ids also stand in kMenuItemTexts, so a changed id must be changed in both.
constexpr LanguageItem kLanguageItems[] = {{32836, kCustomLanguage}, {32775, kEnglish}, {32776, kChinese}};
}  // namespace

std::string DeviceMenuCaption() { return deviceReady ? modelName : std::string(TextEntry(kUnconnectedEntry)); }

std::string DigitalMenuCaption(int channel) {
    // The range test comes first because it guards the array index after it.
    if (channel < 0 || channel >= kMaxChannels || g_drives.DigitalChannel[channel] == 0) return {};
    const std::string letter(1, PortLetter(g_display.digitalPort[channel]));
    return letter + "1-" + letter + "7";
}

std::vector<uint32_t> MenuItemsToRemove(bool firstRebuild) {
    std::vector<uint32_t> items{kSoundCardItem};
    if (!firstRebuild) return items;
    for (int c = 0; c < kMaxChannels; ++c) {
        const bool absent = c >= g_drives.ChannelCount;
        // A digital channel that is present loses just these four items and keeps View and
        // Trigger. With ChannelCount 2, channel 2 is absent and loses 32868, 32852, 32792 and
        // 32800, then 32784 and 32840 below.
        if (absent || g_drives.DigitalChannel[c] != 0) {
            for (uint32_t first : {kSpectrumChannelItem, kReverseChannelItem, kDiffAChannelItem, kDiffBChannelItem})
                items.push_back(first + uint32_t(c));
        }
        if (absent) {
            items.push_back(kViewChannelItem + uint32_t(c));
            items.push_back(kTriggerChannelItem + uint32_t(c));
        }
    }
    return items;
}

int LanguageItemTicked(uint32_t commandId) {
    for (const LanguageItem& item : kLanguageItems)
        if (item.commandId == commandId) return g_settings.language == item.language ? 1 : 0;
    return -1;
}

}  // namespace norvi
