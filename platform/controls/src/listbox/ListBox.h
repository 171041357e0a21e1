// The list box window ("LISTBOX"), also registered as "ComboLBox" for the
// drop-down and simple lists of combo boxes. A combo's list is created with
// the combo's handle as creation parameter: it then draws and measures for the
// combo's parent, and reports clicks to the combo instead of notifying.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qc {

class ListBox {
 public:
  ListBox(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Item {
    std::wstring text;
    LPARAM data = 0;
    bool selected = false;
    int height = 0;
  };
  enum class SelectionMode { None, Single, Multiple, Extended };

  // ---- Items ----------------------------------------------------------------
  LRESULT InsertItem(int index, LPARAM value, bool sorted);
  int SortedPosition(LPARAM value);
  int CompareOwnerItems(LPARAM value, int index);
  LRESULT DeleteItem(int index);
  void ResetContent();
  void SendDeleteItem(int index);
  int MeasureItem(int index, LPARAM data);
  LRESULT GetText(int index, LPWSTR buffer) const;
  LRESULT GetTextLength(int index) const;
  LRESULT FindString(int start, LPARAM value, bool exact) const;
  bool Matches(const Item& item, LPARAM value, bool exact) const;
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  int Count() const { return static_cast<int>(items_.size()); }

  // ---- Selection ---------------------------------------------------------------
  bool IsSelected(int index) const;
  LRESULT SetCurSel(int index);
  LRESULT SetSel(bool select, int index);
  LRESULT GetSelItems(int max, int* buffer) const;
  int SelectedCount() const;
  bool SelectRange(int first, int last, bool select);
  bool SelectOnly(int index);
  void SetCaret(int index);
  // False when the parent destroyed the list while handling it.
  bool NotifySelChange();

  // ---- Geometry and scrolling ------------------------------------------------------
  int ItemHeight(int index) const;
  RECT ItemRect(int index) const;
  int ItemAt(int y) const;
  LRESULT ItemFromPoint(POINT point) const;
  int ClientHeight() const;
  int RowsPerPage() const;
  int MaxTop() const;
  void SetTop(int index);
  void EnsureVisible(int index);
  void UpdateScrollBars();
  void Scroll(int bar, int code, int trackPos);
  void KeepIntegralHeight();
  void Changed();

  // ---- Input ---------------------------------------------------------------------
  void OnButtonDown(POINT point, WPARAM keys, bool doubleClick);
  void OnMouseMove(POINT point, WPARAM keys);
  void TrackComboItem(POINT point);
  bool TrackOwnScrollBar(POINT screen);
  void OnButtonUp(POINT point);
  void OnKeyDown(UINT vk);
  void OnChar(wchar_t character);
  void MoveCaretTo(int index, bool shift, bool control);
  bool SelectForClick(int index, WPARAM keys);

  // ---- Painting ------------------------------------------------------------------------
  void Paint();
  void DrawItem(HDC dc, int index, const RECT& rect, HBRUSH background);
  HBRUSH ColorBrush(HDC dc) const;
  HFONT Font() const;
  int FontHeight() const;

  bool OwnerDraw() const { return (style_ & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  bool VariableHeight() const { return (style_ & LBS_OWNERDRAWVARIABLE) != 0; }
  bool HasStrings() const { return !OwnerDraw() || (style_ & LBS_HASSTRINGS); }
  bool InCombo() const { return combo_ != nullptr; }
  bool Notifies() const { return (style_ & LBS_NOTIFY) != 0; }
  UINT ControlId() const;
  HWND OwnerWindow() const;

  HWND hwnd_;
  HWND combo_;
  DWORD style_;
  SelectionMode mode_;
  std::vector<Item> items_;
  int current_ = -1;  // single selection
  int caret_ = -1;
  int anchor_ = -1;
  int top_ = 0;
  int itemHeight_ = 0;
  int horizontalExtent_ = 0;
  int horizontalOffset_ = 0;
  HFONT font_ = nullptr;
  bool focused_ = false;
  bool tracking_ = false;
  bool redraw_ = true;  // LBS_NOREDRAW and WM_SETREDRAW turn it off
  bool resizing_ = false;
};

}  // namespace qc
