// A pop-up menu shown at a point and its modal loop.
#pragma once

#include <windows.h>

#include <vector>

#include "MenuTable.h"

namespace qw::dialogs {

class PopupMenuTracker {
 public:
  PopupMenuTracker(HMENU menu, HWND owner, UINT flags);
  // The command chosen, 0 when the menu was closed without a choice.
  UINT Track(int x, int y);
  void Cancel();
  void Paint(HWND hwnd);
  void MouseMove(POINT client);
  void MouseUp(POINT client);

 private:
  int ItemAt(POINT client) const;
  void Hover(int index);
  void Step(int direction);
  void Choose(int index);
  bool HandleKey(const MSG& msg);
  bool IsOutsideClick(const MSG& msg) const;
  void Run();
  SIZE Layout();
  POINT Place(int x, int y, SIZE size) const;

  HMENU menu_;
  HWND owner_;
  UINT flags_;
  HWND window_ = nullptr;
  std::vector<MenuItem> items_;
  std::vector<RECT> rects_;
  int hot_ = -1;
  bool done_ = false;
  UINT chosen_ = 0;
};

// The tracker running on the calling thread, for EndMenu.
PopupMenuTracker* ActiveTracker();

}  // namespace qw::dialogs
