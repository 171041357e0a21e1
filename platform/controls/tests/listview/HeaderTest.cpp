// The header control on its own and as the list view's column header:
// items, order, layout, divider tracking and clicks.
#include "ListViewFixture.h"

namespace {

class HeaderInList : public ListViewFixture {
 protected:
  void SetUp() override {
    ListViewFixture::SetUp();
    MakeList();
    AddColumn(L"Name", 120);
    AddColumn(L"Value", 80);
    header_ = ListView_GetHeader(list_);
    RECT rect{};
    GetClientRect(header_, &rect);
    middleY_ = rect.bottom / 2;
    qt::PumpUntilIdle();
    notices_.clear();
  }

  std::vector<UINT> HeaderCodes() const {
    std::vector<UINT> codes;
    for (const Notice& n : notices_) {
      if (n.code <= HDN_FIRST && n.code >= HDN_LAST) codes.push_back(n.code);
    }
    return codes;
  }

  HWND header_ = nullptr;
  int middleY_ = 0;
};

TEST_F(HeaderInList, IsAVisibleChildAboveTheRows) {
  ASSERT_NE(header_, nullptr);
  EXPECT_EQ(GetParent(header_), list_);
  wchar_t name[32] = {};
  GetClassNameW(header_, name, 32);
  EXPECT_STREQ(name, WC_HEADERW);
  EXPECT_TRUE(IsWindowVisible(header_));
  RECT rect{};
  GetClientRect(header_, &rect);
  EXPECT_GT(rect.bottom, 10);
  RECT item{};
  ASSERT_TRUE(Header_GetItemRect(header_, 1, &item));
  EXPECT_EQ(item.left, 120);
  EXPECT_EQ(item.right, 200);
}

TEST_F(HeaderInList, DividerDragResizesTheColumnWithTrackNotices) {
  qt::Drag(header_, POINT{120, middleY_}, POINT{150, middleY_});
  qt::PumpUntilIdle();
  EXPECT_EQ(ListView_GetColumnWidth(list_, 0), 150);
  const auto codes = HeaderCodes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), static_cast<UINT>(HDN_BEGINTRACKW));
  EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<UINT>(HDN_TRACKW)), codes.end());
  const auto ends = NoticesOf(HDN_ENDTRACKW);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].item, 0);
  EXPECT_EQ(ends[0].width, 150);
  ASSERT_FALSE(NoticesOf(HDN_ITEMCHANGEDW).empty());
  RECT cell{};
  AddItem(L"x");
  ListView_GetSubItemRect(list_, 0, 1, LVIR_BOUNDS, &cell);
  EXPECT_EQ(cell.left, 150) << "the rows follow the header";
}

TEST_F(HeaderInList, RefusedBeginTrackLeavesTheWidth) {
  answer_ = [](NMHDR* header) -> LRESULT { return header->code == HDN_BEGINTRACKW; };
  qt::Drag(header_, POINT{120, middleY_}, POINT{160, middleY_});
  qt::PumpUntilIdle();
  EXPECT_EQ(ListView_GetColumnWidth(list_, 0), 120);
  EXPECT_TRUE(NoticesOf(HDN_TRACKW).empty());
  EXPECT_TRUE(NoticesOf(HDN_ENDTRACKW).empty());
}

TEST_F(HeaderInList, RefusedItemChangeKeepsTheWidth) {
  answer_ = [](NMHDR* header) -> LRESULT { return header->code == HDN_ITEMCHANGINGW; };
  qt::Drag(header_, POINT{120, middleY_}, POINT{90, middleY_});
  qt::PumpUntilIdle();
  EXPECT_EQ(ListView_GetColumnWidth(list_, 0), 120);
  EXPECT_FALSE(ListView_SetColumnWidth(list_, 1, 10));
  EXPECT_EQ(ListView_GetColumnWidth(list_, 1), 80);
}

TEST_F(HeaderInList, LostCaptureCancelsTheDragAndPutsBackTheWidth) {
  POINT divider{120, middleY_};
  ClientToScreen(header_, &divider);
  qw::InjectMouse(qw::MouseKind::Move, divider.x, divider.y);
  qw::InjectMouse(qw::MouseKind::LeftDown, divider.x, divider.y);
  qw::InjectMouse(qw::MouseKind::Move, divider.x + 40, divider.y, MK_LBUTTON);
  qt::PumpUntilIdle();
  EXPECT_EQ(ListView_GetColumnWidth(list_, 0), 160) << "the column follows the drag";
  ReleaseCapture();
  qt::PumpUntilIdle();
  EXPECT_EQ(ListView_GetColumnWidth(list_, 0), 120);
  const auto ends = NoticesOf(HDN_ENDTRACKW);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].width, 120);
  qw::InjectMouse(qw::MouseKind::LeftUp, divider.x + 40, divider.y);
  qt::PumpUntilIdle();
  EXPECT_EQ(ListView_GetColumnWidth(list_, 0), 120);
}

TEST_F(HeaderInList, CursorTurnsToASizerOverADivider) {
  const HCURSOR sizer = LoadCursorW(nullptr, IDC_SIZEWE);
  qt::MoveTo(header_, 121, middleY_);
  qt::PumpUntilIdle();
  EXPECT_EQ(qw::CurrentCursor().cursor, sizer);
  qt::MoveTo(header_, 60, middleY_);
  qt::PumpUntilIdle();
  EXPECT_NE(qw::CurrentCursor().cursor, sizer);
}

TEST_F(HeaderInList, ClickGivesAColumnClick) {
  qt::Click(header_, 160, middleY_);
  qt::PumpUntilIdle();
  ASSERT_EQ(NoticesOf(HDN_ITEMCLICKW).size(), 1u);
  const auto clicks = NoticesOf(LVN_COLUMNCLICK);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].subItem, 1);
  EXPECT_EQ(clicks[0].item, -1);
}

TEST_F(HeaderInList, PressReleasedOutsideTheItemIsNoClick) {
  qt::Drag(header_, POINT{40, middleY_}, POINT{170, middleY_});
  qt::PumpUntilIdle();
  EXPECT_TRUE(NoticesOf(HDN_ITEMCLICKW).empty());
  EXPECT_TRUE(NoticesOf(LVN_COLUMNCLICK).empty());
}

TEST_F(HeaderInList, NoSortHeaderStyleMakesNoColumnClicks) {
  SetWindowLongW(list_, GWL_STYLE, GetWindowLongW(list_, GWL_STYLE) | LVS_NOSORTHEADER);
  qt::Click(header_, 40, middleY_);
  qt::PumpUntilIdle();
  EXPECT_TRUE(NoticesOf(LVN_COLUMNCLICK).empty());
}

TEST_F(HeaderInList, DividerDoubleClickFitsTheColumn) {
  AddItem(L"a rather long first cell");
  const int widest = ListView_GetStringWidth(list_, L"a rather long first cell");
  qt::DoubleClick(header_, 120, middleY_);
  qt::PumpUntilIdle();
  ASSERT_EQ(NoticesOf(HDN_DIVIDERDBLCLICKW).size(), 1u);
  EXPECT_GE(ListView_GetColumnWidth(list_, 0), widest);
  EXPECT_LE(ListView_GetColumnWidth(list_, 0), widest + 16);
}

TEST_F(HeaderInList, ZeroWidthColumnIsHiddenFromPointerAndRows) {
  AddColumn(L"Key", 0);
  AddColumn(L"Last", 50);
  AddItem(L"row");
  // The divider at 200 belongs to "Value"; the hidden column is never grabbed.
  qt::Drag(header_, POINT{200, middleY_}, POINT{230, middleY_});
  qt::PumpUntilIdle();
  EXPECT_EQ(ListView_GetColumnWidth(list_, 1), 110);
  EXPECT_EQ(ListView_GetColumnWidth(list_, 2), 0);

  RECT hidden{};
  ListView_GetSubItemRect(list_, 0, 2, LVIR_BOUNDS, &hidden);
  EXPECT_EQ(hidden.left, hidden.right);
  for (int x = 0; x < 280; x += 3) {
    LVHITTESTINFO hit{};
    hit.pt = POINT{x, (hidden.top + hidden.bottom) / 2};
    ListView_SubItemHitTest(list_, &hit);
    ASSERT_NE(hit.iSubItem, 2) << "x " << x;
    HDHITTESTINFO headerHit{};
    headerHit.pt = POINT{x, middleY_};
    ASSERT_NE(SendMessageW(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&headerHit)), 2) << "x " << x;
  }
}

TEST_F(HeaderInList, OrderArrayMovesColumnsOnScreen) {
  AddItem(L"row");
  int order[2] = {1, 0};
  ASSERT_TRUE(SendMessageW(list_, LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order)));
  EXPECT_EQ(Header_OrderToIndex(header_, 0), 1);
  RECT first{};
  ListView_GetSubItemRect(list_, 0, 1, LVIR_BOUNDS, &first);
  EXPECT_EQ(first.left, 0);
  const RECT label = ItemRect(0, LVIR_LABEL);
  EXPECT_EQ(label.left, 80);
  int bad[2] = {0, 0};
  EXPECT_FALSE(Header_SetOrderArray(header_, 2, bad)) << "not a permutation";
  int back[2] = {};
  ASSERT_TRUE(Header_GetOrderArray(header_, 2, back));
  EXPECT_EQ(back[0], 1);
}

// The header alone, under a recording parent.
class HeaderAlone : public ListViewFixture {
 protected:
  void SetUp() override {
    ListViewFixture::SetUp();
    header_ = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 0, 0, 300, 24,
                              parent_->hwnd(), reinterpret_cast<HMENU>(7), nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(header_);
    ListViewFixture::TearDown();
  }
  int Insert(int index, const wchar_t* text, int width, UINT extraMask = 0, int order = 0) {
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | extraMask;
    item.pszText = const_cast<LPWSTR>(text);
    item.cxy = width;
    item.fmt = HDF_STRING;
    item.iOrder = order;
    item.lParam = 1000 + index;
    return Header_InsertItem(header_, index, &item);
  }
  HWND header_ = nullptr;
};

TEST_F(HeaderAlone, ItemsKeepTheirFieldsAndOrder) {
  EXPECT_EQ(Insert(0, L"A", 50, HDI_LPARAM), 0);
  EXPECT_EQ(Insert(5, L"B", 60), 1);
  EXPECT_EQ(Insert(0, L"C", 70, HDI_ORDER, 2), 0);
  EXPECT_EQ(Header_GetItemCount(header_), 3);
  int order[3] = {};
  ASSERT_TRUE(Header_GetOrderArray(header_, 3, order));
  EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 2, 0}));
  RECT rect{};
  Header_GetItemRect(header_, 0, &rect);
  EXPECT_EQ(rect.left, 110) << "C is shown last";

  wchar_t text[8] = {};
  HDITEMW item{};
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_LPARAM | HDI_ORDER;
  item.pszText = text;
  item.cchTextMax = 8;
  ASSERT_TRUE(Header_GetItem(header_, 1, &item));
  EXPECT_STREQ(text, L"A");
  EXPECT_EQ(item.cxy, 50);
  EXPECT_EQ(item.lParam, 1000);
  EXPECT_EQ(item.iOrder, 0);

  EXPECT_TRUE(Header_DeleteItem(header_, 1));
  EXPECT_FALSE(Header_DeleteItem(header_, 4));
  int after[2] = {};
  Header_GetOrderArray(header_, 2, after);
  EXPECT_EQ(std::vector<int>(after, after + 2), (std::vector<int>{1, 0})) << "B (now 1) before C";
  EXPECT_EQ(Header_OrderToIndex(header_, 0), 1);
}

TEST_F(HeaderAlone, LayoutTakesTheTopOfTheArea) {
  RECT area{10, 20, 210, 220};
  WINDOWPOS pos{};
  HDLAYOUT layout{&area, &pos};
  ASSERT_TRUE(Header_Layout(header_, &layout));
  EXPECT_EQ(pos.x, 10);
  EXPECT_EQ(pos.y, 20);
  EXPECT_EQ(pos.cx, 200);
  EXPECT_GT(pos.cy, 10);
  EXPECT_EQ(area.top, 20 + pos.cy);
  EXPECT_FALSE(Header_Layout(header_, nullptr));
}

TEST_F(HeaderAlone, HitTestFindsDividersItemsAndNothing) {
  Insert(0, L"A", 50);
  Insert(1, L"B", 60);
  struct Case {
    int x;
    int y;
    UINT flags;
    int item;
  };
  for (const Case& c : std::vector<Case>{{20, 10, HHT_ONHEADER, 0},
                                         {50, 10, HHT_ONDIVIDER, 0},
                                         {80, 10, HHT_ONHEADER, 1},
                                         {109, 10, HHT_ONDIVIDER, 1},
                                         {200, 10, HHT_NOWHERE, -1},
                                         {400, 10, HHT_TORIGHT, -1},
                                         {20, 40, HHT_BELOW, -1}}) {
    HDHITTESTINFO hit{};
    hit.pt = POINT{c.x, c.y};
    EXPECT_EQ(SendMessageW(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.item) << c.x << "," << c.y;
    EXPECT_EQ(hit.flags, c.flags) << c.x << "," << c.y;
  }
}

TEST_F(HeaderAlone, OwnerDrawnItemsAreDrawnByTheParent) {
  Insert(0, L"A", 50);
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  item.fmt = HDF_OWNERDRAW;
  Header_SetItem(header_, 0, &item);
  std::vector<DRAWITEMSTRUCT> draws;
  parent_->SetHandler([&draws](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_DRAWITEM) {
      draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    }
    return std::nullopt;
  });
  InvalidateRect(header_, nullptr, TRUE);
  qt::PumpUntilIdle();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].CtlType, static_cast<UINT>(ODT_HEADER));
  EXPECT_EQ(draws[0].CtlID, 7u);
  EXPECT_EQ(draws[0].itemID, 0u);
  EXPECT_EQ(draws[0].hwndItem, header_);
  EXPECT_EQ(draws[0].rcItem.right, 50);
}

}  // namespace
