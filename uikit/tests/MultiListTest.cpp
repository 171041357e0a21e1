#include <gtest/gtest.h>

#include "Language.h"
#include "MultiListCtrl.h"
#include "TreeFixture.h"
#include "DropWnd.h"
#include "XCombo.h"
#include "XComboList.h"
#include "XEdit.h"
#include "XListMessages.h"
#include "qt/WindowLookup.h"

namespace {

enum Column { NAME, ENABLED, LEVEL, CHANNELS };

// Closes each message tip that is open when its posted message arrives.
class TipCloser : public CWnd {
 public:
  int closed = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) {
      if (HWND tip = qt::FindWindowByClass(L"#32770")) {
        ::PostMessageW(tip, WM_KEYDOWN, VK_RETURN, 0);
        ++closed;
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class MultiListTest : public TreeFixture {
 protected:
  void SetUp() override {
    TreeFixture::SetUp();
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 380, 300), &parent_,
                             1120));
    list_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list_.InsertColumn(NAME, L"Vehicle", LVCFMT_LEFT, 120);
    list_.InsertColumn(ENABLED, L"On", LVCFMT_LEFT, 60);
    list_.InsertColumn(LEVEL, L"Level", LVCFMT_LEFT, 90);
    list_.InsertColumn(CHANNELS, L"Channels", LVCFMT_LEFT, 80);
    strings_.Add(L"Low");
    strings_.Add(L"Middle");
    strings_.Add(L"High");
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(list_.InsertItem(0), 0);
      list_.SetItemText(0, NAME, L"A-1000" + CString(static_cast<wchar_t>(L'0' + i)));
      list_.SetCheckbox(0, ENABLED, 0);
      list_.SetComboBox(0, LEVEL, &strings_, 2);
      list_.SetItemText(0, CHANNELS, L"4");
      list_.SetEdit(0, CHANNELS);
    }
  }
  void TearDown() override {
    list_.DestroyWindow();
    TreeFixture::TearDown();
  }
  void Click(int row, int column) {
    CRect cell;
    ASSERT_TRUE(list_.GetCellRect(row, column, cell));
    const LPARAM point = MAKELPARAM(cell.left + 8, cell.CenterPoint().y);
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    list_.SendMessage(WM_LBUTTONUP, 0, point);
    qt::PumpUntilIdle();
  }
  void RunTimers(int ms) {
    clock_.Advance(ms);
    qt::PumpUntilIdle();
  }
  int Count(UINT message) const {
    int count = 0;
    for (const auto& [received, wParam] : parent_.messages) count += received == message;
    return count;
  }

  CMultiListCtrl list_;
  CStringArray strings_;
};

TEST_F(MultiListTest, TheHeaderCheckBoxFollowsTheRowsOfItsColumn) {
  list_.SetHeaderCheckedState(ENABLED, 1);
  for (int row = 0; row < 3; ++row) {
    list_.SetCheckbox(row, ENABLED, 1);
    EXPECT_EQ(list_.GetHeaderCheckedState(ENABLED), row == 2 ? 2 : 1) << row;
  }
  Click(1, ENABLED);
  EXPECT_EQ(list_.GetCheckbox(1, ENABLED), 0);
  EXPECT_EQ(list_.GetHeaderCheckedState(ENABLED), 1);
  EXPECT_EQ(Count(WM_XLISTCTRL_CHECKBOX_CLICKED), 1);
  EXPECT_TRUE(list_.GetModified(1, ENABLED));
  EXPECT_EQ(list_.GetCurSel(), 1) << "the click also selects the row";

  // A click on the checked... header now unchecked (1) checks every boxed row, without per-row messages.
  NMLISTVIEW click{};
  click.hdr = {list_.m_hWnd, 1120, static_cast<UINT>(LVN_COLUMNCLICK)};
  click.iItem = -1;
  click.iSubItem = ENABLED;
  parent_.SendMessage(WM_NOTIFY, 1120, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(list_.GetHeaderCheckedState(ENABLED), 2);
  EXPECT_EQ(list_.CountCheckedItems(ENABLED), 3);
  EXPECT_EQ(Count(WM_XLISTCTRL_CHECKBOX_CLICKED), 1);
  EXPECT_EQ(list_.GetCheckbox(0, NAME), -1) << "cells without a box keep none";
}

TEST_F(MultiListTest, ADisabledRowNeitherTogglesNorSelects) {
  list_.SetEnabled(2, FALSE);
  Click(2, ENABLED);
  EXPECT_EQ(list_.GetCheckbox(2, ENABLED), 0);
  EXPECT_EQ(list_.GetCurSel(), -1);
  EXPECT_FALSE(list_.GetModified());
}

TEST_F(MultiListTest, AnEmptiedEditRestoresTheOldTextAndStillReportsTheEnd) {
  Click(0, CHANNELS);
  CXEdit* edit = list_.GetOpenEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(::GetFocus(), edit->m_hWnd);
  edit->SetWindowText(L"");
  parent_.SetFocus();
  qt::PumpUntilIdle();
  EXPECT_EQ(list_.GetOpenEdit(), nullptr);
  EXPECT_EQ(list_.GetItemText(0, CHANNELS), L"4");
  EXPECT_FALSE(list_.GetModified(0, CHANNELS));
  EXPECT_FALSE(list_.GetModified());
  EXPECT_EQ(Count(WM_XLISTCTRL_EDIT_END), 1);
}

TEST_F(MultiListTest, EnterCommitsOnceAndEscapeCancelsWithoutAReport) {
  Click(0, CHANNELS);
  ASSERT_NE(list_.GetOpenEdit(), nullptr);
  list_.GetOpenEdit()->SetWindowText(L"8");
  MSG enter{};
  enter.hwnd = list_.GetOpenEdit()->m_hWnd;
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  EXPECT_TRUE(list_.GetOpenEdit()->PreTranslateMessage(&enter));
  qt::PumpUntilIdle();
  EXPECT_EQ(list_.GetItemText(0, CHANNELS), L"8");
  EXPECT_TRUE(list_.GetModified(0, CHANNELS));
  EXPECT_EQ(Count(WM_XLISTCTRL_EDIT_END), 1);

  Click(1, CHANNELS);
  ASSERT_NE(list_.GetOpenEdit(), nullptr);
  list_.GetOpenEdit()->SetWindowText(L"16");
  MSG escape{};
  escape.hwnd = list_.GetOpenEdit()->m_hWnd;
  escape.message = WM_KEYDOWN;
  escape.wParam = VK_ESCAPE;
  list_.GetOpenEdit()->PreTranslateMessage(&escape);
  qt::PumpUntilIdle();
  EXPECT_EQ(list_.GetOpenEdit(), nullptr);
  EXPECT_EQ(list_.GetItemText(1, CHANNELS), L"4");
  EXPECT_EQ(Count(WM_XLISTCTRL_EDIT_END), 1);
}

TEST_F(MultiListTest, AValueOutsideTheRangeIsRejectedAndTheCellKeepsItsText) {
  CString invalid;
  CLanguage::GetInstance()->GetText(invalid, 81013);
  EXPECT_EQ(CXEdit::RangeMessage(1, 64), invalid + L"1~64") << "language text 81013 followed by the range";
  list_.SetEditRange(0, CHANNELS, 1, 64);
  Click(0, CHANNELS);
  ASSERT_NE(list_.GetOpenEdit(), nullptr);
  list_.GetOpenEdit()->SetWindowText(L"100");
  TipCloser closer;
  ASSERT_TRUE(closer.CreateEx(0, AfxRegisterWndClass(0), L"closer", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
  closer.PostMessage(WM_APP);
  parent_.SetFocus();
  qt::PumpUntilIdle();
  EXPECT_EQ(closer.closed, 1);
  EXPECT_EQ(list_.GetItemText(0, CHANNELS), L"4");
  EXPECT_EQ(Count(WM_XLISTCTRL_EDIT_END), 1);
  closer.DestroyWindow();
}

TEST_F(MultiListTest, TheComboTakesItsInitialSelectionOnlyAtTheFirstOpening) {
  EXPECT_EQ(list_.GetItemText(0, LEVEL), L"High");
  list_.SetItemText(0, LEVEL, L"Low");
  Click(0, LEVEL);
  CXCombo* combo = list_.GetOpenCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(list_.GetItemText(0, LEVEL), L"High");
  combo->SendMessage(WM_KEYDOWN, VK_ESCAPE);
  RunTimers(10);
  EXPECT_EQ(list_.GetOpenCombo(), nullptr);
  EXPECT_EQ(Count(WM_XLISTCTRL_COMBO_SELECTION), 0);

  list_.SetItemText(0, LEVEL, L"Low");
  Click(0, LEVEL);
  combo = list_.GetOpenCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(list_.GetItemText(0, LEVEL), L"Low");
  combo->SendMessage(WM_KEYDOWN, VK_RETURN);
  RunTimers(10);
  EXPECT_EQ(list_.GetOpenCombo(), nullptr);
  EXPECT_EQ(Count(WM_XLISTCTRL_COMBO_SELECTION), 1) << "the same entry again is still reported";
  EXPECT_FALSE(list_.GetModified(0, LEVEL));

  Click(0, LEVEL);
  ASSERT_NE(list_.GetOpenCombo(), nullptr);
  list_.GetOpenCombo()->SendMessage(WM_KEYDOWN, VK_DOWN);
  list_.GetOpenCombo()->SendMessage(WM_KEYDOWN, VK_RETURN);
  RunTimers(10);
  EXPECT_EQ(list_.GetItemText(0, LEVEL), L"Middle");
  EXPECT_TRUE(list_.GetModified(0, LEVEL));
  EXPECT_EQ(Count(WM_XLISTCTRL_COMBO_SELECTION), 2);
}

TEST_F(MultiListTest, TheInCellComboReportsFocusLossAsCancelThenCompletionExceptToItsDropDown) {
  CXCombo combo(&parent_);
  ASSERT_TRUE(combo.CreateEx(WS_EX_TOOLWINDOW, CAdvComboBox::WindowClassName(), L"", 0x90000003,
                             CRect(50, 50, 200, 72), &parent_, 0));
  combo.AddString(L"Low");
  combo.AddString(L"High");
  const struct {
    bool toDropDown;
    std::vector<UINT> reports;
  } cases[] = {{false, {WM_XCOMBOLIST_VK_ESCAPE, WM_XCOMBOLIST_COMPLETE}}, {true, {WM_XCOMBOLIST_VK_ESCAPE}}};
  for (const auto& c : cases) {
    combo.SetFocus();
    combo.ShowDropDown(TRUE);
    parent_.messages.clear();
    if (c.toDropDown) {
      combo.GetDropWnd()->GetListBox().SetFocus();
    } else {
      main_.SetFocus();
    }
    std::vector<UINT> reports;
    for (const auto& [message, wParam] : parent_.messages) reports.push_back(message);
    EXPECT_EQ(reports, c.reports) << c.toDropDown;
  }
  combo.SetOwnerList(nullptr);
  parent_.messages.clear();
  combo.SetFocus();
  main_.SetFocus();
  EXPECT_TRUE(parent_.messages.empty()) << "without an owner nothing is reported";
  combo.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(MultiListTest, EachCellIsItsOwnToolTip) {
  CRect cell;
  ASSERT_TRUE(list_.GetCellRect(1, LEVEL, cell));
  TOOLINFO tool{};
  tool.cbSize = sizeof(tool);
  EXPECT_EQ(list_.OnToolHitTest(cell.CenterPoint(), &tool), 1 * 1000 + LEVEL + 1);
  EXPECT_EQ(tool.hwnd, list_.m_hWnd);
  CRect client;
  list_.GetClientRect(&client);
  EXPECT_EQ(CRect(tool.rect), client);
  EXPECT_EQ(list_.OnToolHitTest(CPoint(5, client.bottom - 2), nullptr), -1) << "below the rows";
  EXPECT_TRUE(list_.SetItemToolTipText(1, LEVEL, nullptr));
  EXPECT_EQ(list_.GetItemToolTipText(1, LEVEL), L"");
  EXPECT_FALSE(list_.SetItemToolTipText(7, LEVEL, L"x"));
}

class ComboListTest : public TreeFixture {};

TEST_F(ComboListTest, NavigationKeysMoveThePositionAndReportToTheOwner) {
  CXComboList list(&parent_);
  ASSERT_TRUE(list.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 120), &parent_,
                            0));
  for (const wchar_t* entry : {L"Alpha", L"Bravo", L"Charlie", L"Delta", L"Echo", L"Foxtrot", L"Golf", L"Hotel",
                               L"India", L"Juliet"}) {
    list.GetListBox().AddString(entry);
  }
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 20;
  info.nPage = 5;
  list.GetScrollBar().SetScrollInfo(&info);
  // Positions as the bar keeps them: at most the range maximum less a page plus one.
  const struct {
    UINT key;
    int position;
    UINT report;
  } cases[] = {{VK_NEXT, 7, WM_XCOMBOLIST_KEYDOWN}, {VK_END, 16, WM_XCOMBOLIST_KEYDOWN},
               {VK_HOME, 0, WM_XCOMBOLIST_KEYDOWN}, {VK_UP, 2, WM_XCOMBOLIST_KEYDOWN},
               {'G', 6, WM_XCOMBOLIST_KEYDOWN},     {'Z', 6, 0},
               {VK_RETURN, 6, WM_XCOMBOLIST_VK_RETURN}};
  for (const auto& c : cases) {
    list.GetListBox().SetCurSel(3);
    list.GetScrollBar().SetScrollPos(6);
    parent_.messages.clear();
    MSG key{};
    key.hwnd = list.GetListBox().m_hWnd;
    key.message = WM_KEYDOWN;
    key.wParam = c.key;
    list.PreTranslateMessage(&key);
    EXPECT_EQ(list.GetScrollBar().GetScrollPos(), c.position) << c.key;
    EXPECT_EQ(parent_.messages.empty() ? 0u : parent_.messages.front().first, c.report) << c.key;
  }
  list.DestroyWindow();
}

}  // namespace
