#pragma once
// What RebuildMenuTexts gives the menu bar, as data: which text entry each top-level
// sub-menu and each item shows, the logic captions of digital channels, the items it
// removes, and the tick rule of the language items. The menu side applies it.

#include <cstdint>
#include <string>
#include <vector>

namespace norvi {

/// A top-level sub-menu by its position and the entry its caption shows.
struct TopMenuText {
    int position;
    int entry;
};
/// A menu item by its command id and the entry its caption shows.
struct MenuItemText {
    uint32_t commandId;
    int entry;
};

inline constexpr int kTopMenuTextCount = 9;
inline constexpr int kMenuItemTextCount = 29;
extern const TopMenuText kTopMenuTexts[kTopMenuTextCount];
extern const MenuItemText kMenuItemTexts[kMenuItemTextCount];

/// Position of the top-level item that names the connected device (id 65535).
inline constexpr int kDeviceMenuPosition = 9;
/// The sound card item, removed on every rebuild.
inline constexpr uint32_t kSoundCardItem = 32874;
// First command id of each per-channel item range (channel c is first + c).
inline constexpr uint32_t kViewChannelItem = 32782;
inline constexpr uint32_t kTriggerChannelItem = 32838;
inline constexpr uint32_t kSpectrumChannelItem = 32866;
inline constexpr uint32_t kReverseChannelItem = 32850;
inline constexpr uint32_t kDiffAChannelItem = 32790;
inline constexpr uint32_t kDiffBChannelItem = 32798;

/// Caption of the device item: modelName once deviceReady is set, else entry 17.
std::string DeviceMenuCaption();
/// Logic caption of a digital channel (port letter L: "L1-L7", e.g. "B1-B7") for its View
/// and Trigger items; "" when channel c (0..7) is not digital.
std::string DigitalMenuCaption(int channel);
/// Items a rebuild removes: the sound card item always; on the first rebuild of the run
/// also the Spectrum, Reverse, CH(A) and CH(B) items of channels at or above ChannelCount
/// or digital, and the View and Trigger items of channels at or above ChannelCount.
std::vector<uint32_t> MenuItemsToRemove(bool firstRebuild);
/// Tick rule of the language items: 1 ticked, 0 not, -1 for an id without this rule.
int LanguageItemTicked(uint32_t commandId);

}  // namespace norvi
