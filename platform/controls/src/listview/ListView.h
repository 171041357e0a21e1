// The list view in report view: rows of items with sub-item columns under a
// header control, selection and focus, check boxes, owner data, owner and
// custom drawing, sorting and scrolling.
#pragma once

#include <commctrl.h>

#include <string>
#include <vector>

namespace qc {

// Holds one list view window's rows, columns, scroll position and input state, and takes its
// messages through the one public method, Handle. Nearly all state is shared through private
// fields: items_ is the row model, columns_ the column model, and top_ and scrollX_ say which part
// of both is in view. Rows and columns are passed around as int indexes, which have to be tested
// against the current sizes before use. Inserting, deleting or sorting can leave an index kept
// from earlier pointing at another row.
class ListView {
 public:
  // The creation structure lives only as long as the creation message, so whatever is needed later
  // has to be copied out of it.
  ListView(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Cell {
    std::wstring text;
    bool textCallback = false;
    // I_IMAGENONE rather than 0, because 0 is the index of the first image in a list.
    int image = I_IMAGENONE;
  };
  // Laid out without padding: an owner-data list keeps one a row.
  struct Item {
    // A pointer or reference to a Cell in this vector is lost as soon as the vector grows or its
    // item is destroyed.
    std::vector<Cell> cells;  // by sub-item; cells[0] is the item's own label
    LPARAM lParam = 0;
    // In a 64-bit build state and indent, four bytes each, share one eight-byte slot. With lParam
    // between them both would be padded, and each row would take eight bytes more.
    UINT state = 0;
    int indent = 0;
  };
  // Width, title and display order are not kept here.
  struct Column {
    int format = LVCFMT_LEFT;
    // Chooses the entry of an item's cells that this column shows. It is separate from the
    // column's position in columns_, so the two numbers must not be interchanged.
    int subItem = 0;
    int image = I_IMAGENONE;
  };
  struct Colors {
    COLORREF text;
    COLORREF back;
  };

  // ---- Model ----------------------------------------------------------------
  int Count() const { return static_cast<int>(items_.size()); }
  // With three items 0 to 2 pass, while 3 and the "no item" value -1 fail.
  bool Valid(int item) const { return item >= 0 && item < Count(); }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  bool ValidColumn(int column) const { return column >= 0 && column < ColumnCount(); }
  bool KnownSubItem(int subItem) const;
  DWORD Style() const;
  // Read from the window style at each call, while the check box test below uses exStyle_, because
  // LVS_EX_ bits are not part of the window's own style.
  bool OwnerData() const { return Style() & LVS_OWNERDATA; }
  bool HasCheckBoxes() const { return exStyle_ & LVS_EX_CHECKBOXES; }
  Cell* CellOf(int item, int subItem, bool create);
  std::wstring CellText(int item, int subItem);
  int CellImage(int item, int subItem);
  bool AskDisplayInfo(int item, int subItem, UINT mask, std::wstring* text, int* image);

  int InsertItem(const LVITEMW* item);
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  BOOL GetItem(LVITEMW* item);
  BOOL SetItem(const LVITEMW* item);
  int GetItemText(int item, LVITEMW* request);
  BOOL SetItemText(int item, const LVITEMW* request);
  BOOL SetItemStateMessage(int item, const LVITEMW* request);
  bool ChangeState(int item, UINT state, UINT mask);
  bool NotifyItemChange(UINT code, int item, UINT oldState, UINT newState, UINT changed);
  int FindState(UINT state, int after = -1) const;
  int GetNextItem(int start, UINT flags) const;
  int FindItem(int start, const LVFINDINFOW* find);
  int SelectedCount() const;
  BOOL SetItemCount(int count, LPARAM flags);
  BOOL SortItems(LPARAM sortParam, PFNLVCOMPARE compare, bool byIndex);
  DWORD SetExtendedStyle(DWORD mask, DWORD style);
  void SetCheckImages(bool on);

  // ---- Columns ----------------------------------------------------------------
  int InsertColumn(int column, const LVCOLUMNW* info);
  BOOL DeleteColumn(int column);
  BOOL GetColumn(int column, LVCOLUMNW* info);
  BOOL SetColumn(int column, const LVCOLUMNW* info);
  int ColumnWidth(int column) const;
  BOOL SetColumnWidth(int column, int width);
  int AutoWidth(int column, bool useHeader);
  std::vector<int> ColumnOrder() const;
  int TotalWidth() const;
  static int HeaderFormat(int listFormat);

  // ---- Geometry ---------------------------------------------------------------
  RECT Client() const;
  int HeaderHeight() const;
  // Not const, since measuring fills rowHeight_. A method that calls this one cannot be const
  // either.
  int RowHeight();
  int CountPerPage();
  int TextWidth(const std::wstring& text);
  int StateImageWidth() const;
  SIZE SmallImageSize() const;
  RECT RowBounds(int item);
  RECT ColumnSpan(int item, int column);
  RECT StateIconRect(int item);
  RECT IconRect(int item);
  RECT LabelRect(int item);
  BOOL GetItemRect(int item, RECT* rect);
  BOOL GetSubItemRect(int item, RECT* rect);
  int HitTest(LVHITTESTINFO* info, bool subItems);
  int ColumnAt(int x);

  // ---- Scrolling and layout -------------------------------------------------------
  void Layout();
  void UpdateScrollBars();
  void ScrollTo(int top, int left);
  BOOL EnsureVisible(int item, bool partialOk);
  BOOL Scroll(int dx, int dy);
  void OnScroll(int bar, int code);
  void InvalidateItem(int item);
  void ResetRowHeight();
  void MeasureRowsAgain();

  // ---- Input -----------------------------------------------------------------------
  void TakeFocus();
  void OnButtonDown(POINT point, UINT keys, bool doubleClick);
  void OnMouseMove(POINT point);
  void OnButtonUp(POINT point);
  void OnRightButtonDown(POINT point);
  bool OnRightButtonUp(POINT point);
  void SendClick(UINT code, POINT point);
  void SelectOnly(int item);
  void SelectRange(int from, int to);
  void ToggleCheck(int item);
  bool OnKeyDown(UINT key);
  int KeyTarget(UINT key, int focused);
  LRESULT OnHeaderNotify(NMHDR* header);

  // ---- Painting ---------------------------------------------------------------------
  void Paint(HDC dc, const RECT& area);
  LRESULT CustomDraw(NMLVCUSTOMDRAW* draw, DWORD stage);
  // In the custom-draw protocol rows are announced only if the answer to CDDS_PREPAINT contained
  // CDRF_NOTIFYITEMDRAW, so the list's answer has to reach each row.
  void PaintRow(HDC dc, int item, LRESULT listAnswer);
  void OwnerDrawRow(HDC dc, int item);
  // The colours come by value, so a change made for one cell cannot carry over to the next.
  void PaintCell(HDC dc, int item, int column, const RECT& cell, Colors colors);
  Colors CellColors(int item, int column, Colors normal) const;
  void DrawStateIcon(HDC dc, int item, const RECT& rect);
  void PaintGrid(HDC dc);
  void PaintFocus(HDC dc);
  HFONT Font() const;

  HWND hwnd_;
  HWND header_ = nullptr;
  HFONT font_ = nullptr;
  HIMAGELIST smallImages_ = nullptr;
  HIMAGELIST stateImages_ = nullptr;
  HIMAGELIST normalImages_ = nullptr;
  DWORD exStyle_ = 0;
  // These three colours have no initializer, so the constructor must set them before anything
  // reads them.
  COLORREF backColor_;
  COLORREF textColor_;
  COLORREF textBackColor_;
  // Count and Valid go by this vector's size, so an owner-data list also needs an Item for each
  // row before its indexes pass.
  std::vector<Item> items_;
  std::vector<Column> columns_;
  int top_ = 0;         // first visible row
  int scrollX_ = 0;     // pixels scrolled to the right
  int rowHeight_ = 0;   // 0: measure again
  int selectionMark_ = -1;
  bool hasFocus_ = false;
  // A left press waiting for its release (click) or for a drag.
  bool pressed_ = false;
  POINT pressPoint_{};
  // -1 fails Valid, so it stands for no item.
  int pressItem_ = -1;
  bool rightPressed_ = false;
};

}  // namespace qc
