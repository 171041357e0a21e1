/*
 * Checks when CMenuManager adds the stream control pop-up to a live cell's menu and what the
 * pop-up holds. The fixture supplies a menu of nine items and devices from the test fleet; the
 * tests hand both to AddPlayCtrl1078Menu, then read back the item count, the position counter and
 * the pop-up itself. The user's rights live in a singleton, so they outlast a test unless they are
 * put back.
 */
#include <gtest/gtest.h>

#include <afxwin.h>

#include "DevBase.h"
#include "Language.h"
#include "MenuCommandIds.h"
#include "MenuManager.h"
#include "UserPrivilegeManger.h"
#include "VehicleBase.h"
#include "qt/FleetFixture.h"

namespace {

// A live cell's menu with nine items; the stream control pop-up goes in at 7.
class PlayCtrlMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_.CreatePopupMenu();
    for (UINT id = 1; id <= 9; ++id) menu_.AppendMenuW(MF_STRING, id, L"item");
  }
  // A first argument of 0 leaves the user unrestricted even with an empty list of rights, so this
  // undoes the restricted cases for whatever test runs next.
  void TearDown() override { CUserPrivilegeManger::GetInstance()->SetPrivilege(0, ""); }
  static CDevBase* Device(const char* idno, int online) {
    qt::FleetVehicle wanted;
    wanted.idno = idno;
    wanted.online = online;
    CVehicleBase* vehicle = qt::AddFleetVehicle(idno, wanted);
    return vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
  }
  CMenu menu_;
};

TEST_F(PlayCtrlMenuTest, OnlineDeviceOfAVehicleForAUserWithTheRight) {
  struct Case {
    const char* what;
    int online;
    int restricted;
    const char* rights;
    bool shown;
  } cases[] = {
      {"all rights, online", 1, 0, "", true},
      {"right 627, online", 1, 1, "621,627", true},
      {"without right 627", 1, 1, "621,622", false},
      {"offline", 0, 0, "", false},
  };
  for (const auto& c : cases) {
    CMenu menu;
    menu.CreatePopupMenu();
    for (UINT id = 1; id <= 9; ++id) menu.AppendMenuW(MF_STRING, id, L"item");
    CUserPrivilegeManger::GetInstance()->SetPrivilege(c.restricted, c.rights);
    CDevBase* device = Device(c.online ? "62001" : "62002", c.online);
    ASSERT_NE(device, nullptr);
    // The counter rises by one when the pop-up goes in and otherwise keeps its value. It does not
    // choose the place: the next test passes 3, gets 4 back and still finds the pop-up at position
    // 7.
    int pos = 9;
    CMenuManager::GetInstance()->AddPlayCtrl1078Menu(&menu, pos, device, 3);
    EXPECT_EQ(menu.GetMenuItemCount(), c.shown ? 10 : 9) << c.what;
    EXPECT_EQ(pos, c.shown ? 10 : 9) << c.what;
  }
  int none = 0;
  CMenuManager::GetInstance()->AddPlayCtrl1078Menu(&menu_, none, nullptr, 0);
  EXPECT_EQ(menu_.GetMenuItemCount(), 9) << "no device, no pop-up";
}

TEST_F(PlayCtrlMenuTest, ThePopUpHoldsTheEightCodesWithTheLastTicked) {
  CDevBase* device = Device("62001", 1);
  ASSERT_NE(device, nullptr);
  int pos = 3;
  CMenuManager::GetInstance()->AddPlayCtrl1078Menu(&menu_, pos, device, 5);
  EXPECT_EQ(pos, 4);
  CString text;
  menu_.GetMenuStringW(7, text, MF_BYPOSITION);
  EXPECT_EQ(text, LangText(83054));
  CMenu* control = menu_.GetSubMenu(7);
  ASSERT_NE(control, nullptr);
  // Text ids in the order of the codes, so the index is the code: passing 5 as the last code must
  // tick only the item with text 27102.
  const int texts[] = {83049, 83050, 83051, 16054, 16055, 27102, 83052, 83053};
  ASSERT_EQ(control->GetMenuItemCount(), 8);
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(control->GetMenuItemID(code), kAvCtrl1078Commands[code]) << code;
    control->GetMenuStringW(static_cast<UINT>(code), text, MF_BYPOSITION);
    EXPECT_EQ(text, LangText(texts[code])) << code;
    const bool ticked = (control->GetMenuState(static_cast<UINT>(code), MF_BYPOSITION) & MF_CHECKED) != 0;
    EXPECT_EQ(ticked, code == 5) << code;
  }
}

}  // namespace
