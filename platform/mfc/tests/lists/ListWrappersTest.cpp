/*
 * Exercises the MFC wrappers for list boxes, combo boxes and the date picker, above all how
 * owner-draw requests sent to a parent get back to the control's own virtuals. The small
 * subclasses paint nothing: they answer with a fixed row height and record the item ids or data
 * they were handed. Tests create a control on the fixture's parent window, add items, force a
 * paint where drawing matters, and compare the records. The remaining tests cover selection, hit
 * testing and conversion between time types.
 */
#include <gtest/gtest.h>

#include <afxwin.h>
#include <afxcmn.h>

#include <vector>

#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

class Parent : public CWnd {
 public:
  // The window is made in the constructor, so parent_ is ready as soon as the fixture is built.
  Parent() { CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr); }
};

class DrawnList : public CListBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override {
    measure->itemHeight = 19;
    ++measured;
  }
  void DrawItem(LPDRAWITEMSTRUCT draw) override { drawn.push_back(draw->itemID); }
  int measured = 0;
  std::vector<UINT> drawn;
};

class DrawnCombo : public CComboBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override { measure->itemHeight = 17; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override { drawn.push_back(draw->itemID); }
  std::vector<UINT> drawn;
};

// Items without strings, ordered by the number they carry and counted out on deletion.
class NumberList : public CListBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT measure) override { measure->itemHeight = 16; }
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  // Compares instead of subtracting, because the item data is unsigned and pointer-sized and a
  // difference could wrap or be cut to int.
  int CompareItem(LPCOMPAREITEMSTRUCT compare) override {
    return compare->itemData1 < compare->itemData2 ? -1 : compare->itemData1 > compare->itemData2 ? 1 : 0;
  }
  void DeleteItem(LPDELETEITEMSTRUCT deleted) override { deletedData.push_back(deleted->itemData); }
  std::vector<ULONG_PTR> deletedData;
};

class ListWrappersTest : public ::testing::Test {
 protected:
  qt::ManualClock clock_;
  Parent parent_;
};

TEST_F(ListWrappersTest, OwnerDrawnListBoxesMeasureAndDrawThroughTheirVirtuals) {
  DrawnList list;
  // LBS_NOINTEGRALHEIGHT keeps the box at the requested height, where it would otherwise shrink to
  // whole rows.
  const DWORD style = WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
  ASSERT_TRUE(list.Create(style, CRect(0, 0, 200, 100), &parent_, 7));
  // A fixed-height list asks for its row height once, while it is being created, so the virtual
  // has to be reachable before Create returns.
  EXPECT_EQ(list.measured, 1);
  EXPECT_EQ(list.GetItemHeight(0), 19);
  list.AddString(L"first");
  list.AddString(L"second");
  list.UpdateWindow();
  qt::PumpUntilIdle();
  // Both additions are covered by one paint, so each row is recorded once.
  EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1}));
  CString text;
  list.GetText(1, text);
  EXPECT_EQ(text, L"second");
  // Index 5 does not exist. The string still held "second", so this shows that a failed read
  // clears it.
  list.GetText(5, text);
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(ListWrappersTest, ListBoxSelectionMembers) {
  CListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_EXTENDEDSEL, CRect(0, 0, 200, 100), &parent_, 8));
  for (const wchar_t* text : {L"a", L"b", L"c", L"d"}) list.AddString(text);
  // The range includes both ends: 1 to 3 selects three items, and clearing 2 to 3 then leaves only
  // item 1.
  EXPECT_EQ(list.SelItemRange(TRUE, 1, 3), LB_OKAY);
  EXPECT_EQ(list.GetSelCount(), 3);
  list.SelItemRange(FALSE, 2, 3);
  int selected[4] = {};
  ASSERT_EQ(list.GetSelItems(4, selected), 1);
  EXPECT_EQ(selected[0], 1);
  BOOL outside = FALSE;
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, 1), outside), 0u);
  EXPECT_FALSE(outside);
  // A point below the last row yields the nearest item, 3, and sets the outside flag.
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, 99), outside), 3u);
  EXPECT_TRUE(outside);
}

TEST_F(ListWrappersTest, OwnerDrawnCombosDrawTheirFieldThroughTheirVirtuals) {
  DrawnCombo combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 150, 200),
                           &parent_, 9));
  // Index -1 means the selection field, not a row of the list.
  EXPECT_EQ(combo.GetItemHeight(-1), 17);
  combo.AddString(L"alpha");
  combo.SetCurSel(0);
  combo.UpdateWindow();
  qt::PumpUntilIdle();
  // The number of paints is left open; only the last one has to be for the selected item 0.
  ASSERT_FALSE(combo.drawn.empty());
  EXPECT_EQ(combo.drawn.back(), 0u);
  CString text;
  combo.GetLBText(0, text);
  EXPECT_EQ(text, L"alpha");
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(combo.GetComboBoxInfo(&info));
  // A drop-down list has no edit child, so the item handle is the combo itself.
  EXPECT_EQ(info.hwndItem, combo.m_hWnd);
  EXPECT_NE(info.hwndList, nullptr);
}

TEST_F(ListWrappersTest, AListBoxThatTookOverACombosListDrawsItsRows) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 150, 200),
                           &parent_, 11));
  combo.AddString(L"one");
  combo.AddString(L"two");
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(combo.GetComboBoxInfo(&info));
  DrawnList list;
  // From here the drop-down's rows must arrive at list.DrawItem, although the combo owns the
  // window.
  ASSERT_TRUE(list.SubclassWindow(info.hwndList));
  combo.ShowDropDown();
  ::UpdateWindow(info.hwndList);
  qt::PumpUntilIdle();
  EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1}));
  combo.ShowDropDown(FALSE);
  // Detaches before list goes out of scope; its destructor would otherwise destroy a window that
  // belongs to the combo.
  list.UnsubclassWindow();
}

TEST_F(ListWrappersTest, DateTimeCtrlConvertsBetweenTimeTypes) {
  CDateTimeCtrl picker;
  ASSERT_TRUE(picker.Create(WS_VISIBLE | DTS_SHOWNONE, CRect(0, 0, 200, 24), &parent_, 10));
  // The quoted colons are literal text in the picker's format.
  EXPECT_TRUE(picker.SetFormat(L"yyyy-MM-dd HH':'mm':'ss"));
  EXPECT_TRUE(picker.SetTime(COleDateTime(2023, 11, 5, 14, 30, 15)));
  CString text;
  picker.GetWindowText(text);
  EXPECT_EQ(text, L"2023-11-05 14:30:15");
  CTime time;
  EXPECT_EQ(picker.GetTime(time), static_cast<DWORD>(GDT_VALID));
  EXPECT_EQ(time.GetYear(), 2023);
  EXPECT_EQ(time.GetSecond(), 15);

  // A null time means "no date", which DTS_SHOWNONE permits. The cast picks the CTime overload.
  EXPECT_TRUE(picker.SetTime(static_cast<const CTime*>(nullptr)));
  COleDateTime none;
  // This overload returns success even with no date set and reports that through the status,
  // unlike the CTime one, which returns a GDT_ code.
  EXPECT_TRUE(picker.GetTime(none));
  EXPECT_EQ(none.GetStatus(), COleDateTime::null);

  COleDateTime invalid;
  // An invalid time is refused, whereas "no date" above was accepted.
  invalid.SetStatus(COleDateTime::invalid);
  EXPECT_FALSE(picker.SetTime(invalid));

  const CTime low(2020, 1, 1, 0, 0, 0);
  const CTime high(2020, 12, 31, 23, 59, 59);
  EXPECT_TRUE(picker.SetRange(&low, &high));
  SYSTEMTIME first{};
  SYSTEMTIME last{};
  EXPECT_EQ(picker.GetRange(&first, &last), static_cast<DWORD>(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(last.wMonth, 12);
  // The month calendar exists only while it is dropped down.
  EXPECT_EQ(picker.GetMonthCalCtrl(), nullptr);
}

}  // namespace

TEST_F(ListWrappersTest, SortedListsWithoutStringsCompareAndDeleteThroughTheirVirtuals) {
  NumberList list;
  const DWORD style = WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT;
  ASSERT_TRUE(list.Create(style, CRect(0, 0, 200, 100), &parent_, 11));
  // Without LBS_HASSTRINGS the pointer passed to AddString is stored as the item's data and never
  // read as text. LBS_SORT places it through CompareItem, so 30, 10, 20 ends up as 10, 20, 30.
  for (ULONG_PTR number : {30, 10, 20}) list.AddString(reinterpret_cast<LPCTSTR>(number));
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetItemData(0), 10u);
  EXPECT_EQ(list.GetItemData(1), 20u);
  EXPECT_EQ(list.GetItemData(2), 30u);
  list.DeleteString(1);
  // Looked at while the list still exists, so only the explicit deletion of row 1 has been
  // recorded.
  EXPECT_EQ(list.deletedData, (std::vector<ULONG_PTR>{20}));
}
