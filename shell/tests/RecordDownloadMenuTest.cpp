/*
 * Checks the download and play items that CMenuManager adds to the menu of a recorded file. Up to
 * one channel name gives plain items, which depend on a configuration switch and on whether more
 * than downloading is allowed; several names give a pop-up per action instead. Both tests call
 * AddRecordDownloadItems and compare command ids in menu order.
 */
#include <gtest/gtest.h>

#include <afxwin.h>

#include <vector>

#include "Language.h"
#include "MenuCommandIds.h"
#include "MenuManager.h"
#include "qt/ConfigSetting.h"

namespace {

// Suits plain items only: for an item that opens a pop-up, GetMenuItemID gives -1 cast to UINT.
std::vector<UINT> ItemIds(CMenu& menu) {
  std::vector<UINT> ids;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(i));
  return ids;
}

TEST(RecordDownloadMenuTest, PlainItemsForAFileOfAtMostOneChannel) {
  struct Case {
    const char* what;
    int dbMenu;
    bool allowMore;
    std::vector<UINT> ids;
  } cases[] = {
      {"picture", 0, false, {ID_REC_DOWNLOAD}},
      {"recording", 0, true, {ID_REC_DOWNLOAD, ID_REC_PLAY}},
      {"picture, 1078 menus", 1, false, {ID_REC_ADD_FTP_TASK, ID_REC_DOWNLOAD}},
      {"recording, 1078 menus", 1, true, {ID_REC_ADD_FTP_TASK, ID_REC_DOWNLOAD, ID_REC_PLAY, ID_REC_PLAY_RELATED}},
  };
  for (const auto& c : cases) {
    qt::ConfigValue dbMenu(L"CUSTOM", L"IS_OPEN_DB_MENU", c.dbMenu, 0);
    // No name and a single name must give the same menu.
    for (const std::vector<CString>& names : {std::vector<CString>{}, std::vector<CString>{L"CH1"}}) {
      CMenu menu;
      menu.CreatePopupMenu();
      int pos = 0;
      CMenuManager::GetInstance()->AddRecordDownloadItems(&menu, names, pos, c.allowMore);
      EXPECT_EQ(ItemIds(menu), c.ids) << c.what << ", " << names.size() << " names";
      // Here the counter moves on by one for each item, unlike in the pop-up case below.
      EXPECT_EQ(pos, static_cast<int>(c.ids.size())) << c.what;
    }
  }
}

TEST(RecordDownloadMenuTest, ChannelPopupsForTwoOrMoreChannels) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenuW(MF_STRING, 1, L"first");
  int pos = 1;
  CMenuManager::GetInstance()->AddRecordDownloadItems(&menu, {L"Front", L"Cab", L"Rear"}, pos, true);
  ASSERT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_EQ(pos, 1) << "pop-ups are appended, the counter stays";
  CString text;
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, LangText(27052));
  menu.GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(text, LangText(27051));
  CMenu* download = menu.GetSubMenu(1);
  CMenu* play = menu.GetSubMenu(2);
  ASSERT_NE(download, nullptr);
  ASSERT_NE(play, nullptr);
  // A channel's command is the base id plus its index, so Cab, at index 1, has base + 1. Only the
  // download pop-up ends with an item for all channels.
  EXPECT_EQ(ItemIds(*download), (std::vector<UINT>{ID_REC_DOWNLOAD_CHANNEL, ID_REC_DOWNLOAD_CHANNEL + 1,
                                                   ID_REC_DOWNLOAD_CHANNEL + 2, ID_REC_DOWNLOAD_ALL_CHANNELS}));
  EXPECT_EQ(ItemIds(*play), (std::vector<UINT>{ID_REC_PLAY_CHANNEL, ID_REC_PLAY_CHANNEL + 1, ID_REC_PLAY_CHANNEL + 2}));
  download->GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"Cab");
}

}  // namespace
