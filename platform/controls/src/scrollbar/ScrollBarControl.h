// The "SCROLLBAR" class: a stand-alone scroll bar that reports to its parent.
#pragma once

#include <windows.h>

namespace qc {

class ScrollBarControl {
 public:
  ScrollBarControl(HWND hwnd, const CREATESTRUCTW* create);
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  bool IsVertical() const;
  void Request(int code, int position = 0);
  void KeyDown(WPARAM key);
  void Paint();

  HWND hwnd_;
};

}  // namespace qc
