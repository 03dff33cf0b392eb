// What the menu rebuild shows and removes: the device item, digital channel captions,
// the first rebuild's removals and the language items' ticks.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/core/core_fixture.h"
#include "core/lang/menu_texts.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"

using core_testing::CoreTest;
using namespace norvi;

using MenuTexts = CoreTest;

TEST_F(MenuTexts, TheDeviceItemReadsUnconnectedUntilADeviceIsReady) {
    EXPECT_EQ("Unconnected device", DeviceMenuCaption());
    g_settings.language = kChinese;
    EXPECT_EQ(TextIn(kChinese, 17), DeviceMenuCaption());
    modelName = "Zelk-81A";
    deviceReady = 1;
    // Once a device is ready its model name is shown as it is, although the language is still
    // Chinese.
    EXPECT_EQ("Zelk-81A", DeviceMenuCaption());
}

// The letter is 'A' plus the port number: 1 gives B and 2 gives C, while 200 is held at 9, which
// gives J. An analogue channel and an index outside 0 to 7 give an empty caption.
TEST_F(MenuTexts, DigitalChannelsGetTheirPortLetterCaption) {
    g_drives.DigitalChannel[2] = 1;
    g_display.digitalPort[2] = 2;
    g_drives.DigitalChannel[3] = 1;
    g_display.digitalPort[3] = 1;
    g_drives.DigitalChannel[7] = 1;
    g_display.digitalPort[7] = 200;  // no such port letter: the last one
    EXPECT_EQ("C1-C7", DigitalMenuCaption(2));
    EXPECT_EQ("B1-B7", DigitalMenuCaption(3));
    EXPECT_EQ("J1-J7", DigitalMenuCaption(7));
    EXPECT_EQ("", DigitalMenuCaption(0));
    EXPECT_EQ("", DigitalMenuCaption(8));
    EXPECT_EQ("", DigitalMenuCaption(-1));
}

TEST_F(MenuTexts, ANormalFirstRebuildRemovesOnlyTheSoundCardItem) {
    EXPECT_EQ(std::vector<uint32_t>{32874}, MenuItemsToRemove(true));
    EXPECT_EQ(std::vector<uint32_t>{32874}, MenuItemsToRemove(false));
}

TEST_F(MenuTexts, TheFirstRebuildRemovesAbsentAndDigitalChannels) {
    g_drives.ChannelCount = 6;
    g_drives.DigitalChannel[4] = 1;
    const std::vector<uint32_t> removed = MenuItemsToRemove(true);
    const std::set<uint32_t> got(removed.begin(), removed.end());
    // Each channel item's id is a base plus the channel index. A digital channel loses four items
    // but keeps View and Trigger; an absent one loses all six, which makes 1 + 4 + 2 * 6 = 17 ids.
    const std::set<uint32_t> expected{
        32874,
        32866 + 4, 32850 + 4, 32790 + 4, 32798 + 4,  // digital channel 4: Spectrum, Reverse, CH(A), CH(B)
        32866 + 6, 32850 + 6, 32790 + 6, 32798 + 6, 32782 + 6, 32838 + 6,  // absent channel 6 ...
        32866 + 7, 32850 + 7, 32790 + 7, 32798 + 7, 32782 + 7, 32838 + 7,  // ... and 7, also View and Trigger
    };
    EXPECT_EQ(expected, got);
    // The set hides repeats, so equal sizes show that no id is listed twice.
    EXPECT_EQ(removed.size(), got.size());
    // With the same channel state a later rebuild removes only the sound card item, as the channel
    // items are taken out by the first one.
    EXPECT_EQ(std::vector<uint32_t>{32874}, MenuItemsToRemove(false));
}

TEST_F(MenuTexts, LanguageItemsAreTickedForTheLanguageInUse) {
    struct Case { int language; int english, chinese, custom; };
    for (const Case& c : {Case{1, 1, 0, 0}, Case{2, 0, 1, 0}, Case{0, 0, 0, 1}}) {
        g_settings.language = c.language;
        EXPECT_EQ(c.english, LanguageItemTicked(32775));
        EXPECT_EQ(c.chinese, LanguageItemTicked(32776));
        EXPECT_EQ(c.custom, LanguageItemTicked(32836));
    }
    // The -1 marks a command that is not tied to one language, so it can be told from an unticked
    // 0.
    EXPECT_EQ(-1, LanguageItemTicked(32833));
}

TEST_F(MenuTexts, EveryItemNamesAnEntryOnceAndEveryTopPositionOnce) {
    std::set<uint32_t> ids;
    for (const MenuItemText& item : kMenuItemTexts) {
        EXPECT_TRUE(ids.insert(item.commandId).second) << item.commandId;
        EXPECT_STRNE("", TextEntry(item.entry)) << item.commandId;
    }
    // The sound card item is removed on first and later rebuilds alike, so it has no text here.
    EXPECT_EQ(0u, ids.count(kSoundCardItem));
    std::set<int> positions;
    for (const TopMenuText& top : kTopMenuTexts) EXPECT_TRUE(positions.insert(top.position).second);
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), positions);
}
