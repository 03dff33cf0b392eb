// The menu bar and the toolbar as the command table builds them: positions, ids,
// separators and sub-menus, the texts of a language, the first rebuild's removals,
// digital captions, the device item, the language ticks and command states.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <memory>

#include "app/gui/gui_fixture.h"
#include "app/scripted_dialogs.h"
#include "core/commands/command_table.h"
#include "core/files/file_dialog.h"
#include "core/lang/text_tables.h"
#include "core/state/display_state.h"
#include "core/state/model_settings.h"
#include "core/state/program_globals.h"
#include "gui/shell/command_menus.h"

namespace {

using gui_testing::GuiTest;
using namespace norvi;

constexpr uint32_t kSeparator = 0;
constexpr uint32_t kSubMenu = 1;  // a sub-menu entry in an item list

// The items of a menu as ids: 0 for a separator, 1 for a sub-menu.
std::vector<uint32_t> idsOf(const QMenu* menu) {
    std::vector<uint32_t> ids;
    // Separators are recognised first, then sub-menus; the id in the action's data is read only
    // for plain items.
    for (const QAction* a : menu->actions())
        ids.push_back(a->isSeparator() ? kSeparator : a->menu() ? kSubMenu : a->data().toUInt());
    return ids;
}

// Channel commands have consecutive ids, one for each of eight channels: range(32782) gives 32782
// to 32789.
std::vector<uint32_t> range(uint32_t first) {
    std::vector<uint32_t> ids;
    for (uint32_t c = 0; c < 8; ++c) ids.push_back(first + c);
    return ids;
}

// Flattens the parts into one list, so a run of channel ids can stand beside single entries.
std::vector<uint32_t> join(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class CommandMenusTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Building the menus fills both bars but does not yet remove anything. Tests that don't
        // call RebuildMenuTexts therefore see the complete layout.
        menus = std::make_unique<CommandMenus>(&menuBar, &toolBar);
    }
    void TearDown() override {
        // The menus work on the two bars by pointer, so they go first, while the bars and the base
        // fixture are still alive.
        menus.reset();
        GuiTest::TearDown();
    }
    // Gives an empty string for an id without an item, so a missing item fails a text comparison
    // instead of dereferencing null.
    QString itemText(uint32_t id) const { return menus->menuItem(id) ? menus->menuItem(id)->text() : QString(); }

    QMenuBar menuBar;
    QToolBar toolBar;
    std::unique_ptr<CommandMenus> menus;
};

TEST_F(CommandMenusTest, TheMenuBarHasNineMenusAndTheDeviceItem) {
    const QList<QAction*> top = menuBar.actions();
    // Nine menus and, last, the device item, which is a plain action without a menu and carries
    // the id 65535.
    ASSERT_EQ(10, top.size());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(menus->topMenu(i), top[i]->menu()) << i;
    EXPECT_EQ(nullptr, top[9]->menu());
    EXPECT_EQ(65535u, top[9]->data().toUInt());
    EXPECT_EQ(menus->deviceItem(), top[9]);
}

TEST_F(CommandMenusTest, EveryMenuHoldsItsItemsInOrder) {
    const uint32_t s = kSeparator;
    EXPECT_EQ((std::vector<uint32_t>{57601, 57603, 57604, 32772, 32875, s, 32771, 32900, s, 57616, 57617, 57618, 57619, s,
                                     57665}),
              idsOf(menus->topMenu(0)));
    EXPECT_EQ((std::vector<uint32_t>{32847, s, 32835, 32834, s, 32849, s, 32874}), idsOf(menus->topMenu(1)));
    // The two sub-menus stand at positions 10 and 11: eight channels, a separator and 32774 come
    // before them.
    EXPECT_EQ(join({range(32782), {s, 32774, kSubMenu, kSubMenu, s, 32860, 32861, 32862, 32863, s, 32773}}),
              idsOf(menus->topMenu(2)));
    EXPECT_EQ(range(32866), idsOf(menus->topMenu(3)));
    EXPECT_EQ(range(32850), idsOf(menus->topMenu(4)));
    EXPECT_EQ((std::vector<uint32_t>{32777, 32778, 32779, 32780}), idsOf(menus->topMenu(5)));
    EXPECT_EQ(join({range(32838), {s, 32808, 32807}}), idsOf(menus->topMenu(6)));
    EXPECT_EQ((std::vector<uint32_t>{57664, 32876}), idsOf(menus->topMenu(7)));
    EXPECT_EQ((std::vector<uint32_t>{32833, s, 32775, 32776, s, 32836}), idsOf(menus->topMenu(8)));
}

TEST_F(CommandMenusTest, TheDifferenceSubMenusKeepTheirTitlesAndChannelCaptions) {
    const QList<QAction*> view = menus->topMenu(2)->actions();
    // The positions are fixed by the layout: 0 to 7 are the channels, 8 a separator, 9 a plain
    // item.
    QMenu* a = view[10]->menu();
    QMenu* b = view[11]->menu();
    ASSERT_TRUE(a && b);
    EXPECT_EQ("CH(A)", a->title());
    EXPECT_EQ("CH(B)", b->title());
    EXPECT_EQ(range(32790), idsOf(a));
    EXPECT_EQ(range(32798), idsOf(b));
    g_settings.language = kChinese;
    RebuildMenuTexts();
    EXPECT_EQ("CH(A)", a->title());
    // 32792 is the third id from 32790, and 32789 the eighth from 32782; neither caption changes
    // with the language.
    EXPECT_EQ("CH3", itemText(32792));
    EXPECT_EQ("CH8", itemText(32789));
}

TEST_F(CommandMenusTest, EnglishCaptions) {
    RebuildMenuTexts();
    const char* titles[9] = {"File", "Set", "View", "Spectrum", "Reverse", "Measurement", "Trigger", "Help", "Language"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(titles[i], menus->topMenu(i)->title()) << i;
    EXPECT_EQ("Unconnected device", menus->deviceItem()->text());
    // Qt shows what follows the tab in an action's text as the shortcut column, so the tab is part
    // of the expected caption.
    EXPECT_EQ("&Open...\tCtrl+O", itemText(57601));
    EXPECT_EQ("Save the screen data\tCtrl+P", itemText(32771));
    EXPECT_EQ("Export CSV...", itemText(32900));
    EXPECT_EQ("Line width: 4 pixel", itemText(32863));
    EXPECT_EQ("Measurement the bottom", itemText(32780));
    EXPECT_EQ("Spanrule", itemText(32876));
    EXPECT_EQ(QString::fromUtf8("Chinese中文"), itemText(32776));
    EXPECT_EQ("CH1", itemText(32782));
}

TEST_F(CommandMenusTest, ChineseCaptions) {
    g_settings.language = kChinese;
    RebuildMenuTexts();
    const char* titles[9] = {"文件", "设置", "显示", "频谱", "倒相", "测量", "触发", "帮助", "语言"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(QString::fromUtf8(titles[i]), menus->topMenu(i)->title()) << i;
    EXPECT_EQ(QString::fromUtf8("未连接设备"), menus->deviceItem()->text());
    EXPECT_EQ(QString::fromUtf8("打开\tCtrl+O"), itemText(57601));
    EXPECT_EQ(QString::fromUtf8("记忆当前的设置"), itemText(32875));
    EXPECT_EQ(QString::fromUtf8("线宽:1像素"), itemText(32860));
    EXPECT_EQ("English", itemText(32775));  // the language names read the same everywhere
    EXPECT_EQ("CH1", itemText(32838));
}

TEST_F(CommandMenusTest, TheDeviceItemNamesTheIdentifiedModel) {
    modelName = "Zelk-52A";
    // The model name stands in for the "Unconnected device" text once the device is ready.
    deviceReady = 1;
    RebuildMenuTexts();
    EXPECT_EQ("Zelk-52A", menus->deviceItem()->text());
}

TEST_F(CommandMenusTest, ANormalFirstRebuildRemovesOnlyTheSoundCardItem) {
    // The item must exist before the rebuild, or its absence afterwards would prove nothing.
    ASSERT_NE(nullptr, menus->menuItem(32874));
    RebuildMenuTexts();
    EXPECT_EQ(nullptr, menus->menuItem(32874));
    const uint32_t s = kSeparator;
    // The separator in front of the removed item stays, so the list now ends with one.
    EXPECT_EQ((std::vector<uint32_t>{32847, s, 32835, 32834, s, 32849, s}), idsOf(menus->topMenu(1)));
    EXPECT_EQ(range(32866), idsOf(menus->topMenu(3)));
}

TEST_F(CommandMenusTest, OnlyTheFirstRebuildRemovesAbsentAndDigitalChannels) {
    g_drives.ChannelCount = 4;
    // Index 1 is the second channel. Together with four channels in use, this makes the rebuild
    // handle a digital channel and four absent ones at once.
    g_drives.DigitalChannel[1] = 1;
    g_display.digitalPort[1] = 1;
    RebuildMenuTexts();
    // Of 32866 to 32873, the digital channel's 32867 and the absent channels' 32870 to 32873 are
    // gone.
    EXPECT_EQ((std::vector<uint32_t>{32866, 32868, 32869}), idsOf(menus->topMenu(3)));  // Spectrum
    EXPECT_EQ((std::vector<uint32_t>{32850, 32852, 32853}), idsOf(menus->topMenu(4)));  // Reverse
    // The trigger menu keeps the digital channel's 32839 and drops only the absent ones.
    EXPECT_EQ((std::vector<uint32_t>{32838, 32839, 32840, 32841, kSeparator, 32808, 32807}),
              idsOf(menus->topMenu(6)));
    EXPECT_EQ(nullptr, menus->menuItem(32791));  // CH(A) of the digital channel
    EXPECT_EQ(nullptr, menus->menuItem(32799));  // CH(B)
    // 32782 + 4, the fifth channel.
    EXPECT_EQ(nullptr, menus->menuItem(32786));  // View of an absent channel
    EXPECT_EQ("B1-B7", itemText(32783));
    EXPECT_EQ("B1-B7", itemText(32839));

    // A second removal would take the third channel's items, 32868 and 32784, which is why these
    // two are looked up below.
    g_drives.ChannelCount = 2;  // later rebuilds remove nothing more
    g_drives.DigitalChannel[1] = 0;
    RebuildMenuTexts();
    EXPECT_NE(nullptr, menus->menuItem(32868));
    EXPECT_NE(nullptr, menus->menuItem(32784));
    EXPECT_EQ("B1-B7", itemText(32783));  // a caption once given stays
}

TEST_F(CommandMenusTest, TheLanguageItemsTickTheLanguageInUse) {
    QMenu* language = menus->topMenu(8);
    struct Case {
        int language;
        bool custom, english, chinese;
    };
    for (const Case c : {Case{1, false, true, false}, Case{2, false, false, true}, Case{0, true, false, false}}) {
        g_settings.language = c.language;
        // The ticks are brought up to date for the menu passed in, so the call is repeated after
        // each change of language.
        menus->updateMenu(language);
        EXPECT_EQ(c.custom, menus->menuItem(32836)->isChecked()) << c.language;
        EXPECT_EQ(c.english, menus->menuItem(32775)->isChecked()) << c.language;
        EXPECT_EQ(c.chinese, menus->menuItem(32776)->isChecked()) << c.language;
        // The first item of the menu shares it with the languages but is not one of the choices,
        // so it stays unticked in all three cases.
        EXPECT_FALSE(menus->menuItem(32833)->isChecked());
    }
}

TEST_F(CommandMenusTest, TheToolbarHoldsTheButtonsInOrder) {
    std::vector<uint32_t> ids;
    for (const QAction* a : toolBar.actions()) ids.push_back(a->isSeparator() ? kSeparator : a->data().toUInt());
    const std::vector<uint32_t> expected = {
        32814, 32848, 32815, 32818, 32817, 32819, 32820, 32821, 32822, 32823, 32824, 32825, 32826, 32827, 32828,
        32829, 32830, 32831, 32832, kSeparator, 32809, kSeparator, 32808, 32807, 32835, 32834, 57603, 57601,
        32773, 32810, 32846, 32859};
    EXPECT_EQ(expected, ids);
    // 32859 stands in for the other buttons: it must have a loaded icon, and its caption must
    // appear as the tool tip.
    const QAction* button = menus->toolButton(32859);
    ASSERT_NE(nullptr, button);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ("Clear all data", button->toolTip());
}

TEST_F(CommandMenusTest, ACommandStateEnablesAndTicksOrOnlyDisables) {
    // A free-standing action is enough, because ApplyCommandState works on whichever action it is
    // given.
    QAction action;
    action.setCheckable(true);
    ApplyCommandState(kCommandEnabled | kCommandTicked, &action);
    EXPECT_TRUE(action.isEnabled());
    EXPECT_TRUE(action.isChecked());
    ApplyCommandState(0, &action);  // disabled: the tick stays as it was
    EXPECT_FALSE(action.isEnabled());
    EXPECT_TRUE(action.isChecked());
    ApplyCommandState(kCommandEnabled, &action);
    EXPECT_TRUE(action.isEnabled());
    EXPECT_FALSE(action.isChecked());
}

TEST_F(CommandMenusTest, EveryPlacedIdIsACommand) {
    for (const MenuRow& row : menuLayout()) {
        if (row.kind == MenuRowKind::Item || row.kind == MenuRowKind::TopItem) {
            EXPECT_NE(nullptr, findCommand(row.id)) << row.id;
        }
        // One such row stands for eight consecutive ids starting at row.id, so looking up row.id +
        // 7 checks the far end of the run.
        if (row.kind == MenuRowKind::ChannelItems) {
            EXPECT_NE(nullptr, findCommand(row.id + 7)) << row.id;
        }
    }
    for (const ToolbarButton& b : toolbarLayout()) {
        // Id 0 marks a separator in the layout and has no command.
        if (b.id != 0) {
            // runCommand reports whether the id is known, and false is what an unknown one such as
            // 12345 gives. The commands are really run here, not just looked up.
            EXPECT_TRUE(runCommand(b.id)) << b.id;
        }
    }
    EXPECT_FALSE(runCommand(12345));
    EXPECT_EQ(kCommandEnabled, commandState(32814));  // no update rule: enabled, never ticked
}

// File > "Export CSV..." in the real menu: the name comes through the dialog, the file
// holds the screen's window.
TEST_F(CommandMenusTest, TheExportCsvItemWritesTheScreensWindowUnderTheNameTheDialogGives) {
    app_testing::ScriptedDialogs dialog;
    gui_testing::TempDir dir;
    // The answer has no extension; the export adds .csv, which is why the file is read back as
    // screen.csv.
    dialog.answer(dir.file("screen"));
    setFileDialogs(&dialog);
    g_drives.ChannelCount = 1;
    g_drives.ChannelShown[0] = -1;
    g_drives.HeightExtent[0] = 100;  // mV per division
    g_drives.DisplayVoltageMultiple = 1;
    g_drives.LevelScaleMask = 0;
    g_settings.probeFactor[0] = 1;
    g_drives.RunFlags = -1;
    g_drives.TimeSizeAdj = g_drives.TimeSizeOnLock = 24;  // 1 ms per division
    g_drives.DipNumber[0] = 2;                             // 8 ms per sample
    // The window ends before ring index 10 and is two samples long, so it covers indexes 8 and 9.
    g_drives.WindowEnd[0] = 10;
    // A raw 2 comes out as 0 V and 102 as 0.2 V: the difference of 100 steps is two divisions of
    // 100 mV, or 50 steps per division.
    g_drives.Ring[0][8] = 2;
    g_drives.Ring[0][9] = 102;
    ASSERT_NE(nullptr, menus->menuItem(32900));
    menus->menuItem(32900)->trigger();
    // The dialog object is local to this test, so the global pointer to it must be withdrawn
    // before it is destroyed.
    setFileDialogs(nullptr);
    // The ring belongs to the global g_drives, so the two samples are set back to zero for
    // whatever uses it next.
    g_drives.Ring[0][9] = g_drives.Ring[0][8] = 0;
    const std::vector<uint8_t> csv = gui_testing::readFile(dir.file("screen.csv"));
    // One line per sample, each ended by CR LF, with the time counted from the start of the
    // window: the second sample is 8 ms later, 0.008.
    EXPECT_EQ("time (s),CH1 (V)\r\n0,0\r\n0.008,0.2\r\n", std::string(csv.begin(), csv.end()));
}

}  // namespace
