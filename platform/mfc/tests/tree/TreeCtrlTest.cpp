/*
 * Drives CTreeCtrl and CToolTipCtrl through real windows and reads every setting back through the
 * wrapper. Each fixture parks the mouse far away, places a popup parent, creates the control under
 * it and pumps messages until idle before the test body runs. The tooltip fixture also answers its
 * parent's WM_NOTIFY, so a tool without a text of its own can be followed from a relayed mouse
 * move to the shown tip.
 */
#include <gtest/gtest.h>

#include <string>

#include "afxcmn.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "qt/TestClock.h"
#include "qw/Input.h"

namespace {

class TreeCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent covers 50,50 to 450,350, so a pointer at -5000,-5000 hovers over nothing when the
    // test starts.
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    SetWindowPos(parent_.hwnd(), HWND_TOP, 50, 50, 400, 300, SWP_NOACTIVATE);
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES,
                             CRect(0, 0, 200, 200), CWnd::FromHandle(parent_.hwnd()), 5));
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    tree_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Members are destroyed in reverse order: the tree object goes before its parent window, and the
  // clock outlives both.
  qt::ManualClock clock_;
  qt::MessageRecorder parent_{nullptr, WS_POPUP | WS_VISIBLE};
  CTreeCtrl tree_;
};

TEST_F(TreeCtrlTest, InsertFormsAndItemAccessors) {
  HTREEITEM root = tree_.InsertItem(L"root");
  HTREEITEM imaged = tree_.InsertItem(L"imaged", 2, 3, root);
  // TVI_FIRST puts this item ahead of "imaged", though it is inserted later; the sibling checks
  // below rely on that order. The mask lacks TVIF_IMAGE, so the two zeros set no image.
  HTREEITEM full = tree_.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, L"full", 0, 0, TVIS_BOLD, TVIS_BOLD, 99, root,
                                    TVI_FIRST);
  EXPECT_EQ(tree_.GetCount(), 3u);
  EXPECT_EQ(tree_.GetRootItem(), root);
  EXPECT_EQ(tree_.GetChildItem(root), full);
  EXPECT_EQ(tree_.GetNextSiblingItem(full), imaged);
  EXPECT_EQ(tree_.GetPrevSiblingItem(imaged), full);
  EXPECT_EQ(tree_.GetParentItem(imaged), root);
  EXPECT_TRUE(tree_.ItemHasChildren(root));
  EXPECT_FALSE(tree_.ItemHasChildren(imaged));
  int image = 0;
  int selected = 0;
  ASSERT_TRUE(tree_.GetItemImage(imaged, image, selected));
  EXPECT_EQ(image, 2);
  EXPECT_EQ(selected, 3);
  EXPECT_EQ(tree_.GetItemData(full), 99u);
  EXPECT_EQ(tree_.GetItemState(full, TVIS_BOLD), static_cast<UINT>(TVIS_BOLD));

  int object = 0;
  EXPECT_TRUE(tree_.SetItemData(imaged, reinterpret_cast<DWORD_PTR>(&object)));
  EXPECT_EQ(tree_.GetItemData(imaged), reinterpret_cast<DWORD_PTR>(&object)) << "item data holds a whole pointer";

  // 700 characters outgrow a MAX_PATH buffer of 260, so a getter with one fixed buffer of that
  // size would return a cut text.
  const std::wstring longText(700, L'x');
  EXPECT_TRUE(tree_.SetItemText(full, longText.c_str()));
  EXPECT_EQ(tree_.GetItemText(full), CString(longText.c_str())) << "long texts come back whole";
  EXPECT_EQ(tree_.GetItemText(nullptr), CString());

  EXPECT_FALSE(tree_.GetCheck(imaged));
  EXPECT_TRUE(tree_.SetCheck(imaged));
  EXPECT_TRUE(tree_.GetCheck(imaged));
  // The check box is a state image whose index sits in bits 12 to 15: checked is 2 << 12 = 0x2000,
  // unchecked 1 << 12 = 0x1000.
  EXPECT_EQ(tree_.GetItemState(imaged, TVIS_STATEIMAGEMASK), 0x2000u);
  tree_.SetCheck(imaged, FALSE);
  EXPECT_EQ(tree_.GetItemState(imaged, TVIS_STATEIMAGEMASK), 0x1000u);

  // The children count as visible only under an expanded root, which the next-visible and label
  // rectangle checks below need.
  EXPECT_TRUE(tree_.Expand(root, TVE_EXPAND));
  EXPECT_TRUE(tree_.SelectItem(imaged));
  EXPECT_EQ(tree_.GetSelectedItem(), imaged);
  EXPECT_EQ(tree_.GetNextVisibleItem(root), full);
  EXPECT_EQ(tree_.GetFirstVisibleItem(), root);
  EXPECT_TRUE(tree_.SelectDropTarget(full));
  EXPECT_EQ(tree_.GetDropHilightItem(), full);

  CRect label;
  // TRUE asks for the rectangle of the text alone, so its centre hits the label and not the
  // button, check box or icon.
  ASSERT_TRUE(tree_.GetItemRect(imaged, &label, TRUE));
  UINT flags = 0;
  EXPECT_EQ(tree_.HitTest(label.CenterPoint(), &flags), imaged);
  EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMLABEL));

  EXPECT_TRUE(tree_.DeleteItem(imaged));
  EXPECT_EQ(tree_.GetCount(), 2u);
  EXPECT_TRUE(tree_.DeleteAllItems());
  EXPECT_EQ(tree_.GetCount(), 0u);
}

TEST_F(TreeCtrlTest, ImageListsAndLookSettings) {
  CImageList first;
  CImageList second;
  ASSERT_TRUE(first.Create(16, 16, ILC_COLOR32, 1, 1));
  ASSERT_TRUE(second.Create(16, 16, ILC_COLOR32, 1, 1));
  // The setter returns the list it replaces: null at first, then `&first`. Comparing addresses
  // also shows that the same CImageList object comes back, not another wrapper of its handle.
  EXPECT_EQ(tree_.SetImageList(&first, TVSIL_NORMAL), nullptr);
  EXPECT_EQ(tree_.GetImageList(TVSIL_NORMAL), &first);
  EXPECT_EQ(tree_.SetImageList(&second, TVSIL_NORMAL), &first);
  // Detaches the list while it still exists: `second` dies with this test body, but the tree
  // window lives on until TearDown.
  tree_.SetImageList(nullptr, TVSIL_NORMAL);

  tree_.SetBkColor(RGB(1, 2, 3));
  EXPECT_EQ(tree_.GetBkColor(), RGB(1, 2, 3));
  tree_.SetTextColor(RGB(3, 2, 1));
  EXPECT_EQ(tree_.GetTextColor(), RGB(3, 2, 1));
  tree_.SetItemHeight(22);
  EXPECT_EQ(tree_.GetItemHeight(), 22);
  tree_.SetIndent(30);
  EXPECT_EQ(tree_.GetIndent(), 30u);
  EXPECT_GT(tree_.GetVisibleCount(), 0u);
  ASSERT_NE(tree_.GetToolTips(), nullptr);
  EXPECT_EQ(tree_.GetToolTips()->GetToolCount(), 1);
}

TEST_F(TreeCtrlTest, SortChildrenByCallbackOverItemData) {
  HTREEITEM parent = tree_.InsertItem(L"parent");
  // Inserted as 3, 1, 2, so neither insertion order nor its reverse could pass for sorted.
  for (int value : {3, 1, 2}) {
    HTREEITEM item = tree_.InsertItem(std::to_wstring(value).c_str(), parent);
    tree_.SetItemData(item, static_cast<DWORD_PTR>(value));
  }
  // The callback receives the item data, not handles or texts, which is why each item gets its
  // value first. For 1 and 3 it returns -2, which puts 1 ahead.
  TVSORTCB sort{parent, [](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(a - b); }, 0};
  EXPECT_TRUE(tree_.SortChildrenCB(&sort));
  std::wstring order;
  for (HTREEITEM item = tree_.GetChildItem(parent); item; item = tree_.GetNextSiblingItem(item)) {
    order += tree_.GetItemText(item).GetString();
  }
  EXPECT_EQ(order, L"123");
}

class ToolTipCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qw::InjectMouse(qw::MouseKind::Move, -5000, -5000);
    SetWindowPos(parent_.hwnd(), HWND_TOP, 50, 50, 400, 300, SWP_NOACTIVATE);
    SetWindowPos(button_.hwnd(), nullptr, 10, 10, 100, 30, SWP_NOZORDER);
    parent_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_NOTIFY) return std::nullopt;
      // NMHDR is the first member of the structure, so the code can be read through this pointer
      // before the fields that belong to TTN_NEEDTEXTW are touched.
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      if (info->hdr.code == TTN_NEEDTEXTW) {
        ++asked_;
        // The literal lives as long as the program, so the pointer stays valid after the handler
        // returns.
        info->lpszText = const_cast<LPWSTR>(L"from the owner");
      }
      return 0;
    });
    ASSERT_TRUE(tip_.Create(CWnd::FromHandle(parent_.hwnd()), TTS_ALWAYSTIP));
    qt::PumpUntilIdle();
  }
  void TearDown() override {
    tip_.DestroyWindow();
    qt::PumpUntilIdle();
  }

  // Order matters here: the handler in `parent_` counts into `asked_`, which therefore outlives
  // it, and `button_` needs the window of `parent_` when it is constructed.
  int asked_ = 0;
  qt::ManualClock clock_;
  qt::MessageRecorder parent_{nullptr, WS_POPUP | WS_VISIBLE};
  qt::MessageRecorder button_{parent_.hwnd(), WS_CHILD | WS_VISIBLE, 9};
  CToolTipCtrl tip_;
};

TEST_F(ToolTipCtrlTest, ToolsOfAWindowTheirTextsAndRemoval) {
  CWnd* button = CWnd::FromHandle(button_.hwnd());
  EXPECT_TRUE(GetWindowLongW(tip_.m_hWnd, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(GetWindow(tip_.m_hWnd, GW_OWNER), parent_.hwnd());
  ASSERT_TRUE(tip_.AddTool(button, L"press me"));
  EXPECT_EQ(tip_.GetToolCount(), 1);
  CString text;
  tip_.GetText(text, button);
  EXPECT_EQ(text, CString(L"press me"));
  tip_.UpdateTipText(L"changed", button);
  CToolInfo info;
  ASSERT_TRUE(tip_.GetToolInfo(info, button));
  EXPECT_EQ(CString(info.szText), CString(L"changed"));
  // A tool added for a whole window is identified by that window's handle in `uId`, while `hwnd`
  // names the parent, which gets the notifications.
  EXPECT_TRUE(info.uFlags & TTF_IDISHWND);
  EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(button_.hwnd()));
  EXPECT_EQ(info.hwnd, parent_.hwnd());
  tip_.DelTool(button);
  EXPECT_EQ(tip_.GetToolCount(), 0);
}

TEST_F(ToolTipCtrlTest, ACallbackToolShowsTheOwnersTextAfterTheDelay) {
  CWnd* button = CWnd::FromHandle(button_.hwnd());
  ASSERT_TRUE(tip_.AddTool(button));  // text from the owner
  tip_.SetDelayTime(TTDT_INITIAL, 300);
  tip_.SetDelayTime(TTDT_AUTOPOP, 1000);
  EXPECT_EQ(tip_.GetDelayTime(TTDT_INITIAL), 300);
  // A point inside the 100x30 button. On the screen it becomes 80,75: parent 50,50 plus button
  // 10,10 plus 20,15.
  POINT over{20, 15};
  MapWindowPoints(button_.hwnd(), nullptr, &over, 1);
  qw::InjectMouse(qw::MouseKind::Move, over.x, over.y);
  // The message is built by hand and relayed: lParam carries client coordinates, the last member
  // screen coordinates.
  MSG msg{button_.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 15), 0, over};
  tip_.RelayEvent(&msg);
  // 290 ms stay short of the initial delay of 300; the next 20 reach 310, past it but far from the
  // 1000 after which the tip would hide itself.
  qt::PumpFor(290);
  EXPECT_FALSE(tip_.IsWindowVisible());
  qt::PumpFor(20);
  EXPECT_TRUE(tip_.IsWindowVisible());
  // A lower bound only, since the control may ask for the text more than once.
  EXPECT_GE(asked_, 1);
  CString shown;
  tip_.GetWindowText(shown);
  EXPECT_EQ(shown, CString(L"from the owner"));
  tip_.Pop();
  EXPECT_FALSE(tip_.IsWindowVisible());
  // A deactivated tip must stay hidden even when Popup asks for it.
  tip_.Activate(FALSE);
  tip_.Popup();
  EXPECT_FALSE(tip_.IsWindowVisible());
}

TEST_F(ToolTipCtrlTest, LookSettings) {
  tip_.SetTipBkColor(RGB(255, 255, 0));
  tip_.SetTipTextColor(RGB(0, 0, 128));
  EXPECT_EQ(tip_.GetTipBkColor(), RGB(255, 255, 0));
  EXPECT_EQ(tip_.GetTipTextColor(), RGB(0, 0, 128));
  tip_.SetMaxTipWidth(200);
  EXPECT_EQ(tip_.GetMaxTipWidth(), 200);
  // Without a kind, the one value sets all delays in proportion; the autopop time is ten times it,
  // 250 * 10 = 2500.
  tip_.SetDelayTime(250);
  EXPECT_EQ(tip_.GetDelayTime(TTDT_AUTOPOP), 2500);
}

}  // namespace
