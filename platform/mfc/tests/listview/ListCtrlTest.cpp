// CListCtrl and CHeaderCtrl over the list view: the members, and owner
// drawing reflected from the parent back to the controls.
#include "afxcmn.h"

#include <gtest/gtest.h>

#include <vector>

#include "qt/Pump.h"
#include "qt/TestClock.h"

namespace {

constexpr UINT kListId = 21;

// Records the rows it is asked to draw and sets its row height.
class DrawnList : public CListCtrl {
 public:
  std::vector<UINT> drawnRows;
  // Read whenever the list asks for its row height, so a change takes effect only at the next
  // measurement.
  UINT rowHeight = 19;

  void DrawItem(LPDRAWITEMSTRUCT draw) override { drawnRows.push_back(draw->itemID); }
  // Not an override: the reflect entry in the message map is what leads here.
  void MeasureItem(LPMEASUREITEMSTRUCT measure) { measure->itemHeight = rowHeight; }

 protected:
  DECLARE_MESSAGE_MAP()
};

// Without this map the measure request reflected by the parent would not reach MeasureItem, and
// rowHeight would have no effect.
BEGIN_MESSAGE_MAP(DrawnList, CListCtrl)
ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

class DrawnHeader : public CHeaderCtrl {
 public:
  std::vector<UINT> drawnItems;
  void DrawItem(LPDRAWITEMSTRUCT draw) override { drawnItems.push_back(draw->itemID); }
};

// Positive when b is larger, which puts larger item data first. Cutting the difference to int is
// harmless for the small values used here.
int CALLBACK Descending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

class ListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                     nullptr);
  }
  void TearDown() override {
    // A test may end without a list window, and the child has to go before its parent.
    if (list_.m_hWnd) list_.DestroyWindow();
    parent_.DestroyWindow();
    qt::PumpUntilIdle();
  }
  // Called by the tests themselves so that they can add styles. A failed ASSERT_TRUE returns from
  // this helper only, not from the calling test.
  void Create(DWORD style = 0) {
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | style, CRect(0, 0, 300, 200), &parent_, kListId));
    list_.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
    list_.InsertColumn(1, L"Value", LVCFMT_RIGHT, 80);
  }

  qt::ManualClock clock_;
  CWnd parent_;
  DrawnList list_;
};

TEST_F(ListCtrlTest, MembersReachTheControl) {
  Create();
  EXPECT_EQ(list_.InsertItem(0, L"b"), 0);
  // Inserting at 0 again pushes "b" down to row 1.
  EXPECT_EQ(list_.InsertItem(0, L"a"), 0);
  EXPECT_EQ(list_.InsertItem(LVIF_TEXT | LVIF_PARAM, 2, L"c", 0, 0, 0, 300), 2);
  EXPECT_TRUE(list_.SetItemText(0, 1, L"1"));
  EXPECT_TRUE(list_.SetItemData(0, 100));
  EXPECT_TRUE(list_.SetItemData(1, 200));
  EXPECT_EQ(list_.GetItemCount(), 3);
  EXPECT_EQ(list_.GetItemText(0, 1), CString(L"1"));
  EXPECT_EQ(list_.GetItemData(2), 300u);
  EXPECT_EQ(list_.GetColumnWidth(1), 80);
  LVCOLUMN column{};
  column.mask = LVCF_FMT;
  ASSERT_TRUE(list_.GetColumn(1, &column));
  // The format may carry other bits, so only the justification is compared.
  EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);

  // The callback receives item data, not row numbers: a, b and c carry 100, 200 and 300, so
  // descending order is c, b, a.
  ASSERT_TRUE(list_.SortItems(Descending, 0));
  EXPECT_EQ(list_.GetItemText(0, 0), CString(L"c"));
  EXPECT_EQ(list_.GetItemText(2, 0), CString(L"a"));

  EXPECT_TRUE(list_.DeleteItem(1));
  EXPECT_TRUE(list_.DeleteAllItems());
  EXPECT_EQ(list_.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, LongTextsComeBackWhole) {
  Create();
  const CString longText(L'x', 1000);
  list_.InsertItem(0, longText);
  // The CString overload takes no length, so it has to find room for all 1000 characters by
  // itself.
  EXPECT_EQ(list_.GetItemText(0, 0).GetLength(), 1000);
  TCHAR small[4] = {};
  // The size of 4 includes the terminator, which leaves 3 characters.
  EXPECT_EQ(list_.GetItemText(0, 0, small, 4), 3);
}

TEST_F(ListCtrlTest, SelectedPositionsWalkTheSelection) {
  Create();
  for (int i = 0; i < 5; ++i) list_.InsertItem(i, L"row");
  // The second argument holds the new state bits and the third the mask of bits to change, so 0
  // with the same mask deselects below.
  list_.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list_.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
  std::vector<int> walked;
  // GetNextSelectedItem returns the row for pos and moves pos on, to null after the last selected
  // row, which ends the loop.
  POSITION pos = list_.GetFirstSelectedItemPosition();
  while (pos) walked.push_back(list_.GetNextSelectedItem(pos));
  EXPECT_EQ(walked, (std::vector<int>{1, 4}));
  EXPECT_EQ(list_.GetSelectedCount(), 2u);

  list_.SetItemState(1, 0, LVIS_SELECTED);
  list_.SetItemState(4, 0, LVIS_SELECTED);
  EXPECT_EQ(list_.GetFirstSelectedItemPosition(), nullptr);
}

TEST_F(ListCtrlTest, ChecksNeedTheCheckBoxStyle) {
  Create();
  list_.InsertItem(0, L"row");
  // The check is the state image index less one: no image gives -1, the unchecked image 1 gives 0
  // and the checked image 2 gives 1.
  EXPECT_EQ(list_.GetCheck(0), -1) << "no check box yet";
  list_.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(list_.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT));
  EXPECT_EQ(list_.GetCheck(0), FALSE);
  list_.SetCheck(0);
  EXPECT_EQ(list_.GetCheck(0), TRUE);
  list_.SetCheck(0, FALSE);
  EXPECT_EQ(list_.GetCheck(0), FALSE);
}

TEST_F(ListCtrlTest, GeometryAndHitTests) {
  Create();
  list_.InsertItem(0, L"row");
  list_.SetItemText(0, 1, L"v");
  CRect cell;
  // Column 1 starts where the 120-pixel column 0 ends and keeps its own width of 80.
  ASSERT_TRUE(list_.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
  EXPECT_EQ(cell.left, 120);
  EXPECT_EQ(cell.Width(), 80);
  CRect label;
  ASSERT_TRUE(list_.GetItemRect(0, &label, LVIR_LABEL));
  UINT flags = 0;
  EXPECT_EQ(list_.HitTest(label.CenterPoint(), &flags), 0);
  EXPECT_EQ(flags, static_cast<UINT>(LVHT_ONITEMLABEL));
  LVHITTESTINFO hit{};
  hit.pt = cell.CenterPoint();
  // Returns the row and writes the column into hit.iSubItem.
  EXPECT_EQ(list_.SubItemHitTest(&hit), 0);
  EXPECT_EQ(hit.iSubItem, 1);
  EXPECT_TRUE(list_.EnsureVisible(0, FALSE));
  EXPECT_EQ(list_.GetTopIndex(), 0);
  EXPECT_GT(list_.GetCountPerPage(), 0);
}

TEST_F(ListCtrlTest, HeaderCtrlIsTheListsHeader) {
  Create();
  // The pointer stands for a window the list owns, so it must not be deleted.
  CHeaderCtrl* header = list_.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetItemCount(), 2);
  CRect rect;
  ASSERT_TRUE(header->GetItemRect(1, &rect));
  EXPECT_EQ(rect.left, 120);
  int order[2] = {};
  ASSERT_TRUE(header->GetOrderArray(order));
  EXPECT_EQ(order[1], 1);
  EXPECT_EQ(header->OrderToIndex(0), 0);
}

TEST_F(ListCtrlTest, OwnerDrawnRowsReachDrawItemAtTheMeasuredHeight) {
  Create(LVS_OWNERDRAWFIXED);
  for (int i = 0; i < 3; ++i) list_.InsertItem(i, L"row");
  // Changed after creation, when the first measurement has already been made with 19; the font
  // change below triggers another.
  list_.rowHeight = 27;
  list_.SetFont(nullptr);  // measures again
  // Drops rows recorded by earlier paints, so the comparison sees one full repaint.
  list_.drawnRows.clear();
  list_.Invalidate();
  qt::PumpUntilIdle();
  EXPECT_EQ(list_.drawnRows, (std::vector<UINT>{0, 1, 2}));
  CRect first;
  CRect second;
  list_.GetItemRect(0, &first, LVIR_BOUNDS);
  list_.GetItemRect(1, &second, LVIR_BOUNDS);
  EXPECT_EQ(first.Height(), 27);
  // Rows follow each other without a gap, so the measured height is also the row pitch.
  EXPECT_EQ(second.top, first.bottom);
}

TEST_F(ListCtrlTest, OwnerDrawnHeaderItemsReachTheSubclassedHeader) {
  Create();
  DrawnHeader header;
  ASSERT_TRUE(header.SubclassWindow(list_.GetHeaderCtrl()->m_hWnd));
  HDITEM item{};
  // Only the format is marked valid, so the column's text and width stay as they were.
  item.mask = HDI_FORMAT;
  item.fmt = HDF_OWNERDRAW;
  header.SetItem(1, &item);
  header.Invalidate();
  qt::PumpUntilIdle();
  // Only item 1 was given the owner-draw format; the header draws item 0 itself.
  EXPECT_EQ(header.drawnItems, std::vector<UINT>{1});
  // The window belongs to list_ and is destroyed in TearDown, so the local wrapper lets go of it
  // first.
  header.UnsubclassWindow();
}

}  // namespace
