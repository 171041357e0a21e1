// The tab control ("SysTabControl32"): a row (or rows) of tabs or buttons
// over a display area; one item is selected, and the parent may refuse a
// change of selection.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace qc {

struct TabItem {
  std::wstring text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
  RECT rect{};  // laid out in client coordinates, unselected geometry
  int row = 0;
};

class TabControl {
 public:
  TabControl(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  DWORD Style() const;
  bool IsButtons() const;
  bool IsValid(WPARAM index) const;
  LRESULT InsertItem(WPARAM index, const TCITEMW* item);
  LRESULT DeleteItem(WPARAM index);
  LRESULT DeleteAllItems();
  LRESULT GetItem(WPARAM index, TCITEMW* item) const;
  LRESULT SetItem(WPARAM index, const TCITEMW* item);
  LRESULT SetCurSel(WPARAM index);
  LRESULT GetItemRect(WPARAM index, RECT* rect);
  LRESULT HitTest(TCHITTESTINFO* info);
  int ItemAt(POINT pt, UINT* flags);
  LRESULT AdjustRect(bool larger, RECT* rect);
  LRESULT SetItemSize(LPARAM size);
  // Asks the parent (TCN_SELCHANGING) and on consent selects `index` and
  // reports it (TCN_SELCHANGE); false when refused or already selected.
  bool ChangeSelection(int index);
  void ButtonDown(LPARAM lParam);
  void KeyDown(WPARAM key);
  void Layout();
  int TabHeight();
  int ItemWidth(HDC dc, const TabItem& item) const;
  int RowSpan() const;
  void Invalidate();
  void Paint();

  HWND hwnd_;
  std::vector<TabItem> items_;
  int selected_ = -1;
  int focused_ = -1;
  HIMAGELIST images_ = nullptr;
  HFONT font_ = nullptr;
  SIZE itemSize_{0, 0};
  SIZE padding_{6, 3};
  int minTabWidth_ = -1;
  int rows_ = 1;
  int tabHeight_ = 0;
  bool hasFocus_ = false;
};

}  // namespace qc
