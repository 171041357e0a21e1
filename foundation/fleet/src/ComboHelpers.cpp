#include "FleetTextHelpers.h"

// Works on any window that answers the combo-box messages.
#ifndef CB_GETCOUNT
#define CB_GETCOUNT 0x0146
#endif
#ifndef CB_SETCURSEL
#define CB_SETCURSEL 0x014E
#endif
#ifndef CB_GETITEMDATA
#define CB_GETITEMDATA 0x0150
#endif

int FindComboItemByData(HWND combo, int data, bool select) {
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    if (static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, index, 0)) != data) continue;
    if (select) SendMessageW(combo, CB_SETCURSEL, index, 0);
    return index;
  }
  return -1;
}
