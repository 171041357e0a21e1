// How a combo box and its drop-down list window talk about what the user did
// in the list. The list window is created with the combo's handle as its
// creation parameter and tells the combo through one registered message.
#pragma once

#include <windows.h>

namespace qc {

enum class ComboListEvent : WPARAM {
  ItemChosen = 1,      // the button went up in the list
  ClickedOutside = 2,  // a press outside the dropped list; lParam: the screen point
  DoubleClicked = 3,   // a double click in the list of a simple combo
};

// The registered message the list sends to its combo; wParam is a ComboListEvent.
inline UINT ComboListMessage() {
  static const UINT message = RegisterWindowMessageW(L"QorviComboListEvent");
  return message;
}

}  // namespace qc
