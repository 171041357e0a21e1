// What the list view paints and whom it asks: custom draw, owner draw, owner
// data and colours.
#include "ListViewFixture.h"

#include <set>

#include "qt/Screenshot.h"

namespace {

// These two colours differ in every channel, so a pixel read back tells the test's own paint from
// the control's background.
constexpr COLORREF kOwnerColour = RGB(12, 200, 34);
constexpr COLORREF kBackColour = RGB(250, 240, 10);

class ListViewPaint : public ListViewFixture {
 protected:
  // Needs a list in list_, so MakeList comes first. The index handed over with each row is the
  // value the owner-draw test later expects as itemData.
  void Fill(int rows) {
    AddColumn(L"Name", 100);
    AddColumn(L"Value", 100);
    for (int i = 0; i < rows; ++i) {
      AddItem(L"row", i);
      ListView_SetItemText(list_, i, 1, const_cast<LPWSTR>(L"value"));
    }
  }

  // Pumping after the invalidation lets the paint finish before a caller reads pixels or counts
  // recorded calls. The whole client area is marked, with its background to be erased, so every
  // visible row is drawn again.
  void Repaint() {
    InvalidateRect(list_, nullptr, TRUE);
    qt::PumpUntilIdle();
  }

  // Meant for columns after the first: with subitem 0, LVIR_BOUNDS gives the whole row instead of
  // one cell. A failed query leaves the rectangle empty.
  RECT Cell(int item, int subItem) {
    RECT rect{};
    ListView_GetSubItemRect(list_, item, subItem, LVIR_BOUNDS, &rect);
    return rect;
  }
};

// Custom draw goes deeper only when asked: the answer to the first stage requests a call for each
// row, and the answer to that requests one for each cell. Without either return value the cell
// stage would not arrive and nothing would be skipped.
TEST_F(ListViewPaint, SkippedSubItemKeepsWhatTheOwnerDrew) {
  MakeList();
  Fill(2);
  ListView_SetBkColor(list_, kBackColour);
  ListView_SetTextBkColor(list_, kBackColour);
  std::vector<DWORD> stages;
  answer_ = [&stages](NMHDR* header) -> LRESULT {
    if (header->code != NM_CUSTOMDRAW) return 0;
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    stages.push_back(draw->nmcd.dwDrawStage);
    switch (draw->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
      case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        // Only row 0, column 1 is taken over. The other cells fall through to the control, which
        // gives the test something to compare with.
        if (draw->iSubItem != 1 || draw->nmcd.dwItemSpec != 0) return CDRF_DODEFAULT;
        {
          HBRUSH brush = CreateSolidBrush(kOwnerColour);
          FillRect(draw->nmcd.hdc, &draw->nmcd.rc, brush);
          DeleteObject(brush);
        }
        // Tells the control to leave this cell alone; a default answer would let it draw
        // background and text over the fill.
        return CDRF_SKIPDEFAULT;
      default: return CDRF_DODEFAULT;
    }
  };
  Repaint();
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front(), static_cast<DWORD>(CDDS_PREPAINT));
  // Two rows of two columns give four cell stages, so the first column is announced as a subitem
  // too.
  EXPECT_EQ(std::count(stages.begin(), stages.end(), CDDS_ITEMPREPAINT | CDDS_SUBITEM), 4);

  const RECT skipped = Cell(0, 1);
  const RECT painted = Cell(1, 1);
  // Samples near two opposite corners and in the middle, so a control that still paints only the
  // text or only part of the background is caught.
  for (POINT p : {POINT{skipped.left + 2, skipped.top + 2}, Middle(skipped),
                  POINT{skipped.right - 3, skipped.bottom - 2}}) {
    EXPECT_EQ(qt::PixelAt(list_, p.x, p.y), kOwnerColour) << p.x << "," << p.y;
  }
  // Reads close to the right edge, where the short left-aligned text does not reach and only
  // background shows.
  EXPECT_EQ(qt::PixelAt(list_, painted.right - 3, painted.top + 2), kBackColour) << "other cells are the control's";
}

TEST_F(ListViewPaint, SubItemColoursFromCustomDrawAreUsed) {
  MakeList();
  Fill(1);
  answer_ = [](NMHDR* header) -> LRESULT {
    if (header->code != NM_CUSTOMDRAW) return 0;
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
    // The two earlier stages have already returned, so this runs for cells. Only column 1 gets the
    // new background, and the control does the painting with it.
    if (draw->iSubItem == 1) draw->clrTextBk = kOwnerColour;
    return CDRF_DODEFAULT;
  };
  Repaint();
  const RECT value = Cell(0, 1);
  EXPECT_EQ(qt::PixelAt(list_, value.right - 3, value.top + 2), kOwnerColour);
  // The first column was given no colour, so its label must keep the window colour and not pick up
  // the one set for its neighbour.
  const RECT label = ItemRect(0, LVIR_LABEL);
  EXPECT_EQ(qt::PixelAt(list_, label.right - 3, label.top + 2), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListViewPaint, SelectedRowIsHighlightedWhileFocused) {
  // Full-row select carries the highlight into the second column, where the pixel is read. The
  // show-always style keeps the selection drawn once the focus has gone.
  MakeList(LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT);
  Fill(2);
  ListView_SetItemState(list_, 0, LVIS_SELECTED, LVIS_SELECTED);
  SetFocus(list_);
  Repaint();
  const RECT value = Cell(0, 1);
  EXPECT_EQ(qt::PixelAt(list_, value.right - 3, value.top + 2), GetSysColor(COLOR_HIGHLIGHT));
  SetFocus(parent_->hwnd());
  Repaint();
  EXPECT_EQ(qt::PixelAt(list_, value.right - 3, value.top + 2), GetSysColor(COLOR_BTNFACE))
      << "shown always, greyed without the focus";
}

TEST_F(ListViewPaint, OwnerDataAsksOnlyForVisibleRows) {
  MakeList(LVS_OWNERDATA, 0, 300, 150);
  AddColumn(L"Name", 100);
  AddColumn(L"Value", 100);
  // An ordered set, so its first and last elements are the lowest and highest row asked for, and
  // repeated requests for a row count once.
  std::set<int> asked;
  std::vector<std::pair<int, int>> hints;
  answer_ = [&](NMHDR* header) -> LRESULT {
    if (header->code == LVN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      asked.insert(info->item.iItem);
      // The text goes into the control's own buffer, so the copy is bounded by the size it states.
      // Requests without the text flag leave that buffer untouched.
      if (info->item.mask & LVIF_TEXT) lstrcpynW(info->item.pszText, L"virtual", info->item.cchTextMax);
    } else if (header->code == LVN_ODCACHEHINT) {
      auto* hint = reinterpret_cast<NMLVCACHEHINT*>(header);
      hints.emplace_back(hint->iFrom, hint->iTo);
    }
    return 0;
  };
  // Only the count is given, no items are inserted; the text has to come from the handler above.
  ListView_SetItemCount(list_, 100000);
  EXPECT_EQ(ListView_GetItemCount(list_), 100000);
  Repaint();
  const int perPage = ListView_GetCountPerPage(list_);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(*asked.begin(), 0);
  // The page counts fully visible rows. They are 0 to perPage - 1, so index perPage is the one
  // that may be cut off at the bottom.
  EXPECT_LE(*asked.rbegin(), perPage) << "at most the partly shown row below the page";
  ASSERT_FALSE(hints.empty());
  EXPECT_EQ(hints.back().first, 0);

  asked.clear();
  ListView_EnsureVisible(list_, 50000, FALSE);
  qt::PumpUntilIdle();
  ASSERT_FALSE(asked.empty());
  // Scrolling down just far enough makes row 50000 the last full one, with 50000 - perPage + 1 on
  // top. The bounds allow one row of slack above and the partly shown row 50001 below.
  EXPECT_GE(*asked.begin(), 50000 - perPage);
  EXPECT_LE(*asked.rbegin(), 50001);
  EXPECT_EQ(TextOf(12345, 1), L"virtual");
  // Drops the rows asked for by the scroll and the text query, so the limit below applies to the
  // auto-size alone.
  asked.clear();
  ListView_SetColumnWidth(list_, 1, LVSCW_AUTOSIZE);
  EXPECT_LE(asked.size(), static_cast<size_t>(perPage + 1)) << "auto-size measures the rows on show";
  EXPECT_GE(ListView_GetColumnWidth(list_, 1), ListView_GetStringWidth(list_, L"virtual"));

  // Selects the very last row, which the smaller count then removes. The view also stands far
  // beyond the new end, so the top row must move back: with a page of 7, for example, it would
  // become 3.
  ListView_SetItemState(list_, 99999, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemCount(list_, 10);
  EXPECT_EQ(ListView_GetSelectedCount(list_), 0u) << "rows past the new count are gone";
  EXPECT_EQ(ListView_GetTopIndex(list_), 10 - perPage) << "the top row comes back to the last page";
}

TEST_F(ListViewPaint, OwnerDrawnRowsGoToTheParentAtTheMeasuredHeight) {
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<UINT> measuredTypes;
  parent_->SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_MEASUREITEM) {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measuredTypes.push_back(measure->CtlType);
      measure->itemHeight = 23;
      return TRUE;
    }
    if (message == WM_DRAWITEM) {
      // Copied because the structure belongs to the sender and is valid only during the message.
      // The plain values can be checked later, but the device context in the copy must not be used
      // then.
      draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    }
    return std::nullopt;
  });
  // The parent's handler has to be in place before this call, because an owner-drawn list asks for
  // its row height while it is being created.
  MakeList(LVS_OWNERDRAWFIXED);
  Fill(3);
  ListView_SetItemState(list_, 1, LVIS_SELECTED, LVIS_SELECTED);
  // Forgets paints caused by filling and selecting, so the repaint must produce exactly one draw
  // for each of the three rows.
  draws.clear();
  Repaint();
  ASSERT_FALSE(measuredTypes.empty());
  EXPECT_EQ(measuredTypes[0], static_cast<UINT>(ODT_LISTVIEW));
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1].CtlType, static_cast<UINT>(ODT_LISTVIEW));
  EXPECT_EQ(draws[1].CtlID, static_cast<UINT>(kListId));
  EXPECT_EQ(draws[1].itemID, 1u);
  EXPECT_EQ(draws[1].itemData, 1u);
  EXPECT_TRUE(draws[1].itemState & ODS_SELECTED);
  EXPECT_FALSE(draws[0].itemState & ODS_SELECTED);
  EXPECT_EQ(draws[1].rcItem.bottom - draws[1].rcItem.top, 23);
  // Equal height and distance between tops mean that the rows follow each other without a gap.
  EXPECT_EQ(draws[1].rcItem.top - draws[0].rcItem.top, 23);

  measuredTypes.clear();
  // The flags rule out a move or a resize; SWP_FRAMECHANGED still makes the window go through its
  // position-change handling.
  SetWindowPos(list_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  const RECT row = ItemRect(0, LVIR_BOUNDS);
  EXPECT_EQ(measuredTypes.size(), 1u) << "placing the window measures the rows again";
  EXPECT_EQ(row.bottom - row.top, 23);
}

// Ten rows in a list placed while it cannot be seen: when it is shown, its
// page and vertical scroll bar must fit the rows and header it then shows,
// though its size stays the same.
TEST_F(ListViewPaint, ListShownAtItsSizeFitsTheScrollBarToItsRows) {
  struct Case {
    const char* name;
    bool hideParent;  // else the list itself is hidden
    int rowBefore;
    int rowAfter;  // owner-drawn rows measured again on showing
    int perPage;
  };
  for (const Case& c : std::vector<Case>{{"header shown with the parent", true, 16, 16, 9},
                                         {"taller owner-drawn rows", false, 16, 18, 9},
                                         {"shorter owner-drawn rows", false, 18, 16, 10}}) {
    // The handler holds this variable by reference, so a later assignment changes what the next
    // measurement returns.
    int rowHeight = c.rowBefore;
    parent_->SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message != WM_MEASUREITEM) return std::nullopt;
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(rowHeight);
      return TRUE;
    });
    MakeList(LVS_OWNERDRAWFIXED);
    Fill(10);
    const int header = ItemRect(0, LVIR_BOUNDS).top;
    // The list gets only 4 pixels beyond ten 16-pixel rows. A header taller than that leaves less
    // than 160 in the first case, so the tenth row no longer fits.
    ASSERT_GT(header, 4) << c.name;
    const HWND hidden = c.hideParent ? parent_->hwnd() : list_;
    ShowWindow(hidden, SW_HIDE);
    // Room for ten 16-pixel rows, and for the header only when the list
    // is not to show all ten under it.
    const int listHeight = (c.hideParent ? 0 : header) + 10 * 16 + 4;
    // The size is set while the list is hidden. At 300 wide the two 100-pixel columns need no
    // horizontal bar, which would take height from the rows.
    SetWindowPos(list_, nullptr, 0, 0, 300, listHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Changed after the sizing, so only a measurement made on showing can see it. The 164 pixels
    // below the header then hold 9 rows of 18 (162) or 10 rows of 16 (160).
    rowHeight = c.rowAfter;
    ShowWindow(hidden, SW_SHOW);
    qt::PumpUntilIdle();

    EXPECT_EQ(ListView_GetCountPerPage(list_), c.perPage) << c.name;
    SCROLLINFO bar{};
    bar.cbSize = sizeof(bar);
    bar.fMask = SIF_PAGE;
    GetScrollInfo(list_, SB_VERT, &bar);
    EXPECT_EQ(static_cast<int>(bar.nPage), c.perPage) << c.name;
    // The vertical bar must be there exactly when fewer than all ten rows fit.
    EXPECT_EQ((GetWindowLongW(list_, GWL_STYLE) & WS_VSCROLL) != 0, c.perPage < 10) << c.name;
    // The handler refers to this pass's rowHeight, so the list that would ask for it goes before
    // the variable does.
    DestroyWindow(list_);
    list_ = nullptr;
  }
}

TEST_F(ListViewPaint, NoColumnHeaderStyleHidesTheHeader) {
  MakeList(LVS_NOCOLUMNHEADER);
  Fill(1);
  // The header window still exists under this style; it is merely not visible, and the first row
  // starts at the top of the client area.
  EXPECT_FALSE(IsWindowVisible(ListView_GetHeader(list_)));
  EXPECT_EQ(ItemRect(0, LVIR_BOUNDS).top, 0);
}

TEST_F(ListViewPaint, RowHeightMakesRoomForImagesAndCheckBoxes) {
  HIMAGELIST tall = ImageList_Create(16, 30, ILC_COLOR32, 1, 0);
  HIMAGELIST state = ImageList_Create(16, 26, ILC_COLOR32, 1, 0);
  struct Case {
    const char* name;
    HIMAGELIST small;
    HIMAGELIST stateImages;
    DWORD exStyle;
    int atLeast;
  };
  // The image cases demand one pixel more than the image height: 30 gives at least 31, and 26
  // gives at least 27. The check-box case supplies no image list and relies on the extended style
  // alone.
  for (const Case& c : std::vector<Case>{{"small images", tall, nullptr, 0, 31},
                                         {"state images", nullptr, state, 0, 27},
                                         {"check boxes", nullptr, nullptr, LVS_EX_CHECKBOXES, 14}}) {
    MakeList(0, c.exStyle);
    Fill(2);
    if (c.small) ListView_SetImageList(list_, c.small, LVSIL_SMALL);
    if (c.stateImages) ListView_SetImageList(list_, c.stateImages, LVSIL_STATE);
    const RECT first = ItemRect(0, LVIR_BOUNDS);
    EXPECT_GE(first.bottom - first.top, c.atLeast) << c.name;
    EXPECT_EQ(ItemRect(1, LVIR_BOUNDS).top, first.bottom) << c.name;
    DestroyWindow(list_);
    list_ = nullptr;
  }
  ImageList_Destroy(tall);
  ImageList_Destroy(state);
}

TEST_F(ListViewPaint, FontSetsTheRowHeightAndReachesTheHeader) {
  MakeList();
  Fill(2);
  LOGFONTW big{};
  // A negative height asks for characters of 30 pixels without internal leading, which is why the
  // row must end up at least 30 high.
  big.lfHeight = -30;
  lstrcpynW(big.lfFaceName, L"Tahoma", LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&big);
  const int before = ItemRect(0, LVIR_BOUNDS).bottom - ItemRect(0, LVIR_BOUNDS).top;
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)), font);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(ListView_GetHeader(list_), WM_GETFONT, 0, 0)), font);
  const int after = ItemRect(0, LVIR_BOUNDS).bottom - ItemRect(0, LVIR_BOUNDS).top;
  EXPECT_GT(after, before);
  EXPECT_GE(after, 30);
  // The list and its header still hold the font, so the window goes before the font is deleted.
  DestroyWindow(list_);
  list_ = nullptr;
  DeleteObject(font);
}

}  // namespace
