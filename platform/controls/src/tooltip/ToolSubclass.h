// Windows whose tools carry TTF_SUBCLASS: their mouse messages reach every
// tooltip that registered them, before the window's own procedure.
#pragma once

#include <windows.h>

namespace qc {

class ToolSubclass {
 public:
  static void Add(HWND window, HWND tooltip);
  // Forgets the tooltip; the window gets its old procedure back when no
  // tooltip is left and nobody subclassed it after us.
  static void Remove(HWND window, HWND tooltip);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace qc
