/*
 * Tracks a pop-up menu for an owner window with command and update handlers, then checks item
 * editing, handle ownership and loading from a template. The answer to a menu is scripted before
 * TrackPopupMenu, which returns only when the menu closes. Update handlers run before the menu
 * shows; the chosen id is then either returned or posted to the owner, where its handler runs once
 * the queue is pumped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "afxwin.h"
#include "qt/ModalScript.h"
#include "qt/Pump.h"

namespace {

constexpr UINT kOpen = 501;
// The ids from kLocked to kPlain must stay consecutive with kToggle between them, as ItemEditing
// uses them as a radio range.
constexpr UINT kLocked = 502;
constexpr UINT kToggle = 503;
constexpr UINT kPlain = 504;
constexpr UINT kMenuId = 9160;

// Handles kOpen; greys kLocked and checks kToggle when asked.
class MenuOwner : public CWnd {
 public:
  // Ids in the order their handlers ran. Tests compare the whole list, so a handler that runs
  // twice is noticed.
  std::vector<UINT> commands;
  std::vector<UINT> updates;

 protected:
  afx_msg void OnOpen() { commands.push_back(kOpen); }
  afx_msg void OnPlain() { commands.push_back(kPlain); }
  afx_msg void OnUpdateLocked(CCmdUI* ui) {
    updates.push_back(ui->m_nID);
    ui->Enable(FALSE);
  }
  afx_msg void OnUpdateToggle(CCmdUI* ui) {
    updates.push_back(ui->m_nID);
    ui->SetCheck(1);
    // Changes the text in the menu itself, so it can still be read after the menu has closed.
    ui->SetText(L"Toggled");
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuOwner, CWnd)
ON_COMMAND(kOpen, OnOpen)
ON_COMMAND(kPlain, OnPlain)
ON_UPDATE_COMMAND_UI(kLocked, OnUpdateLocked)
ON_UPDATE_COMMAND_UI(kToggle, OnUpdateToggle)
END_MESSAGE_MAP()

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                    nullptr);
    ASSERT_TRUE(menu_.CreatePopupMenu());
    // The order fixes the positions used by the tests: kOpen is 0, the separator 1, kLocked 2,
    // kToggle 3 and kPlain 4.
    menu_.AppendMenu(MF_STRING, kOpen, L"&Open");
    menu_.AppendMenu(MF_SEPARATOR);
    menu_.AppendMenu(MF_STRING, kLocked, L"&Locked");
    menu_.AppendMenu(MF_STRING, kToggle, L"&Toggle");
    menu_.AppendMenu(MF_STRING, kPlain, L"&Plain");
  }
  // Handles messages still queued while the owner and the menu exist, so that none spill into the
  // next test.
  void TearDown() override { qt::PumpUntilIdle(); }

  MenuOwner owner_;
  CMenu menu_;
};

TEST_F(MenuTest, ChosenCommandIsPostedToTheOwnerOrReturned) {
  const struct {
    UINT flags;
    // 0 means that the user closes the menu without choosing.
    UINT choice;
    BOOL result;
    std::vector<UINT> commands;
  } cases[] = {
      {TPM_RIGHTBUTTON, kOpen, TRUE, {kOpen}},
      {TPM_RIGHTBUTTON | TPM_RETURNCMD, kOpen, static_cast<BOOL>(kOpen), {}},
      {TPM_RETURNCMD, kPlain, static_cast<BOOL>(kPlain), {}},
      {TPM_RETURNCMD, 0, 0, {}},
  };
  for (const auto& c : cases) {
    // The owner serves all the cases, so commands from the previous one must go first.
    owner_.commands.clear();
    qt::ModalScript script;
    if (c.choice) {
      script.AnswerMenu(c.choice);
    } else {
      script.CancelNext();
    }
    EXPECT_EQ(menu_.TrackPopupMenu(c.flags, 10, 10, &owner_), c.result);
    // A posted command reaches its handler only here. With TPM_RETURNCMD the pump shows that
    // nothing was posted as well.
    qt::PumpUntilIdle();
    EXPECT_EQ(owner_.commands, c.commands) << c.flags << " " << c.choice;
  }
}

TEST_F(MenuTest, UpdateHandlersSetTheItemsBeforeTheMenuShows) {
  qt::ModalScript script;
  script.AnswerMenu(kLocked);
  // The greyed item cannot be chosen.
  EXPECT_EQ(menu_.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner_), 0);
  // The handlers run in menu order, once for each item that has one.
  EXPECT_EQ(owner_.updates, (std::vector<UINT>{kLocked, kToggle}));
  EXPECT_TRUE(menu_.GetMenuState(kLocked, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(menu_.GetMenuState(kToggle, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu_.GetMenuState(kOpen, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED));
  // Items without an update handler keep their state, even without a command handler.
  EXPECT_FALSE(menu_.GetMenuState(kPlain, MF_BYCOMMAND) & MF_GRAYED);
  CString text;
  menu_.GetMenuString(kToggle, text, MF_BYCOMMAND);
  EXPECT_EQ(text, L"Toggled");
}

TEST_F(MenuTest, ItemEditing) {
  EXPECT_EQ(menu_.GetMenuItemCount(), 5);
  EXPECT_EQ(menu_.GetMenuItemID(0), kOpen);
  // A separator has the id 0.
  EXPECT_EQ(menu_.GetMenuItemID(1), 0u);
  // Inserting at position 0 moves the other items down by one, for six in all.
  menu_.InsertMenu(0, MF_BYPOSITION | MF_STRING, 600, L"First");
  EXPECT_EQ(menu_.GetMenuItemID(0), 600u);
  // Changes the id as well as the text, so later calls must use 601.
  menu_.ModifyMenu(600, MF_BYCOMMAND | MF_STRING, 601, L"Renamed");
  CString text;
  // The return value is the length of the text, 7 for "Renamed".
  EXPECT_EQ(menu_.GetMenuString(601, text, MF_BYCOMMAND), 7);
  EXPECT_EQ(text, L"Renamed");
  menu_.EnableMenuItem(601, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_TRUE(menu_.GetMenuState(601, MF_BYCOMMAND) & MF_GRAYED);
  // Checks kToggle and clears the other items in the range.
  menu_.CheckMenuRadioItem(kLocked, kPlain, kToggle, MF_BYCOMMAND);
  EXPECT_TRUE(menu_.GetMenuState(kToggle, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu_.GetMenuState(kPlain, MF_BYCOMMAND) & MF_CHECKED);
  menu_.SetDefaultItem(kOpen);
  EXPECT_EQ(menu_.GetDefaultItem(0), kOpen);
  menu_.DeleteMenu(601, MF_BYCOMMAND);
  // With 601 deleted, position 1 is the separator again. Removing it leaves kOpen, kLocked,
  // kToggle and kPlain, so the count is 4 and kLocked moves to position 1.
  menu_.RemoveMenu(1, MF_BYPOSITION);
  EXPECT_EQ(menu_.GetMenuItemCount(), 4);
  EXPECT_EQ(menu_.GetMenuItemID(1), kLocked);
}

TEST(MenuOwnership, TheObjectDestroysItsMenuUnlessDetached) {
  HMENU kept = nullptr;
  HMENU destroyed = nullptr;
  {
    // The inner block ends the lives of both objects, so that the checks after it see what their
    // destructors did.
    CMenu owned;
    CMenu detached;
    ASSERT_TRUE(owned.CreateMenu());
    ASSERT_TRUE(detached.CreatePopupMenu());
    destroyed = owned.m_hMenu;
    EXPECT_FALSE(owned.Attach(::CreateMenu()));  // already holds one
    // The refused Attach must leave the object holding its first menu.
    EXPECT_EQ(CMenu::FromHandle(destroyed), &owned);
    // Detach hands the menu over to the test, which has to destroy it at the end.
    kept = detached.Detach();
    EXPECT_EQ(detached.m_hMenu, nullptr);
  }
  EXPECT_FALSE(::IsMenu(destroyed));
  EXPECT_TRUE(::IsMenu(kept));
  // A wrapper for a menu no object holds does not destroy it.
  CMenu* wrapper = CMenu::FromHandle(kept);
  EXPECT_EQ(wrapper->m_hMenu, kept);
  // Deletes the temporary wrapper, so the pointer must not be used after this; the menu itself
  // must survive.
  CMenu::DeleteTempMap();
  EXPECT_TRUE(::IsMenu(kept));
  ::DestroyMenu(kept);
}

TEST(MenuOwnership, LoadedMenuGivesItsSubMenus) {
  // One top-level pop-up holding two commands, so the menu bar has a submenu at position 0 only.
  qw::RegisterMenuTemplate(kMenuId, {{0, L"&File", MF_POPUP, {{kOpen, L"&Open", 0, {}}, {kPlain, L"E&xit", 0, {}}}}});
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(kMenuId));
  CMenu* file = menu.GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetMenuItemCount(), 2);
  EXPECT_EQ(file->GetMenuItemID(1), kPlain);
  EXPECT_EQ(menu.GetSubMenu(5), nullptr);
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(kMenuId + 1));
}

}  // namespace
