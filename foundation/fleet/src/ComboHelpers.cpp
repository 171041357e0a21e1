#include "FleetTextHelpers.h"

int FindComboItemByData(HWND combo, int data, bool select) {
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    if (static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, index, 0)) != data) continue;
    if (select) SendMessageW(combo, CB_SETCURSEL, index, 0);
    return index;
  }
  return -1;
}
