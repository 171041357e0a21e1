// The items the menu manager gives a live video cell: the channel pop-up,
// the colour and overlay dialogs and the title switch.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "ConfigSelvoINI.h"
#include "DevBase.h"
#include "Language.h"
#include "MenuManager.h"
#include "UserPrivilegeManger.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"

namespace {

// Adds a vehicle with the given online state and channel count to the fleet and returns its main
// device, or null if the vehicle could not be added.
CDevBase* CellDevice(const char* idno, int online, int channels) {
  qt::FleetVehicle wanted;
  wanted.idno = idno;
  wanted.online = online;
  wanted.channels = channels;
  CVehicleBase* vehicle = qt::AddFleetVehicle(idno, wanted);
  return vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
}

// Positions count from 0 and include separators.
CString TextAt(CMenu& menu, int position) {
  CString text;
  menu.GetMenuStringW(static_cast<UINT>(position), text, MF_BYPOSITION);
  return text;
}

// The pop-up goes in where the cell's items stand, one item per channel with
// the current one ticked, and a separator after it; a device of one channel
// or a channel it does not have gets none.
TEST(CellMenuItems, TheChannelPopUpListsTheDevicesChannelsWithTheCurrentTicked) {
  // Channels run from 0, so with 4 of them channel 4 is the first one past the end and -1 lies
  // before the start; both must leave the menu alone.
  struct Case {
    const char* idno;
    int channels;
    int current;
    bool shown;
  } cases[] = {
      {"63001", 4, 2, true},
      {"63002", 1, 0, false},
      {"63001", 4, 4, false},
      {"63001", 4, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.idno << " channel " << c.current);
    CDevBase* device = CellDevice(c.idno, 1, c.channels);
    ASSERT_NE(device, nullptr);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenuW(MF_STRING, 1, L"first");
    menu.AppendMenuW(MF_STRING, 2, L"last");
    // Between the two items, to show that the pop-up is inserted there and not appended.
    int pos = 1;
    CMenuManager::GetInstance()->AddChannelSubMenu(&menu, pos, device, c.current);
    if (!c.shown) {
      EXPECT_EQ(pos, 1);
      EXPECT_EQ(menu.GetMenuItemCount(), 2);
      continue;
    }
    // The position moves past both new entries, the pop-up and its separator, so the next item
    // would land after them.
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(TextAt(menu, 1), LangText(82001));
    EXPECT_EQ(menu.GetMenuItemID(2), 0u) << "a separator after the pop-up";
    // The item that stood at position 1 has been pushed to 3.
    EXPECT_EQ(menu.GetMenuItemID(3), 2u);
    CMenu* channels = menu.GetSubMenu(1);
    ASSERT_NE(channels, nullptr);
    ASSERT_EQ(channels->GetMenuItemCount(), c.channels);
    for (int i = 0; i < c.channels; ++i) {
      // Command ids follow the channel number: 32972 for channel 0 up to 32975 for channel 3.
      EXPECT_EQ(channels->GetMenuItemID(i), static_cast<UINT>(32972 + i));
      EXPECT_EQ(TextAt(*channels, i), device->GetChannelName(i));
      // Compared for each channel, so a second tick fails as well as a missing one.
      EXPECT_EQ((channels->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0, i == c.current);
    }
  }
}

TEST(CellMenuItems, ColourAndOverlayNeedAnOnlineDeviceAndRight627) {
  // With restricted at 0 the rights list does not matter. The offline row uses that, so only the
  // device's state can keep its items away.
  struct Case {
    const char* what;
    const char* idno;
    int online;
    int restricted;
    const char* rights;
    bool shown;
  } cases[] = {
      {"online, all rights", "63011", 1, 0, "", true},
      {"online, right 627", "63011", 1, 1, "621,627", true},
      {"online, without 627", "63011", 1, 1, "621,622", false},
      {"offline", "63012", 0, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserPrivilegeManger::GetInstance()->SetPrivilege(c.restricted, c.rights);
    CDevBase* device = CellDevice(c.idno, c.online, 2);
    CMenu menu;
    menu.CreatePopupMenu();
    int pos = 0;
    // Each call that adds an item moves pos on by one, which puts the overlay item after the
    // colour item; a refused item leaves pos unchanged.
    CMenuManager::GetInstance()->AddColorItem(&menu, pos, device);
    CMenuManager::GetInstance()->AddSubtitleItem(&menu, pos, device);
    ASSERT_EQ(pos, c.shown ? 2 : 0);
    if (!c.shown) continue;
    EXPECT_EQ(menu.GetMenuItemID(0), 33316u);
    EXPECT_EQ(TextAt(menu, 0), LangText(84611));
    EXPECT_EQ(menu.GetMenuItemID(1), 33317u);
    EXPECT_EQ(TextAt(menu, 1), LangText(84612));
  }
  // Lifts the restriction for the tests that follow, and leaves the null device as the only reason
  // for the item to be missing below.
  CUserPrivilegeManger::GetInstance()->SetPrivilege(0, "");
  CMenu menu;
  menu.CreatePopupMenu();
  int pos = 0;
  CMenuManager::GetInstance()->AddColorItem(&menu, pos, nullptr);
  EXPECT_EQ(pos, 0) << "no device, no item";
}

TEST(CellMenuItems, TheTitleItemOffersTheOtherState) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // The setting is shared by the whole program, so its value is kept here and put back at the end.
  const int before = config->IsShowViewTitle();
  for (const int shown : {1, 0}) {
    config->SetShowViewTitle(shown);
    CMenu menu;
    menu.CreatePopupMenu();
    int pos = 0;
    CMenuManager::GetInstance()->AddViewTitleItem(&menu, pos);
    ASSERT_EQ(pos, 1);
    EXPECT_EQ(menu.GetMenuItemID(0), 32961u);
    // The text names what a click would do: 16121 while the title is shown and 16120 while it is
    // hidden. The command id is the same for both.
    EXPECT_EQ(TextAt(menu, 0), LangText(shown ? 16121 : 16120));
  }
  config->SetShowViewTitle(before);
}

}  // namespace
