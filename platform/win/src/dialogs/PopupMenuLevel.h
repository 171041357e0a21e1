// One open menu window of a pop-up menu: the top menu or a sub-menu.
#pragma once

#include <windows.h>

#include <vector>

#include "MenuTable.h"

namespace qw::dialogs {

class PopupMenuLevel {
 public:
  explicit PopupMenuLevel(HMENU menu);

  // Reads the items and lays them out; the size the window needs, border included.
  SIZE Layout();
  bool Open(HWND owner, POINT topLeft, SIZE size, LONG_PTR tracker);
  void Close();
  void Paint(HWND hwnd) const;

  // The item under a screen point, -1 for none or a separator.
  int ItemAt(POINT screen) const;
  bool Contains(POINT screen) const;
  RECT ItemOnScreen(int index) const;
  bool OpensSubMenu(int index) const;
  bool IsCommand(int index) const;
  // The index after `from` going `direction` (+1, -1) that is no separator; -1 when none.
  int Next(int from, int direction) const;
  // The item whose mnemonic is `key`, -1 when none.
  int ItemWithMnemonic(wchar_t key) const;

  HMENU menu() const { return menu_; }
  HWND window() const { return window_; }
  const MenuItem& item(int index) const { return items_[static_cast<size_t>(index)]; }
  int hot() const { return hot_; }
  void SetHot(int index);

 private:
  HMENU menu_;
  HWND window_ = nullptr;
  std::vector<MenuItem> items_;
  std::vector<RECT> rects_;
  int hot_ = -1;
};

}  // namespace qw::dialogs
