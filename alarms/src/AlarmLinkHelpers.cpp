/*
 * Helpers for alarm-link windows: item names become strings, times of day pass between seconds and
 * pickers, and buttons grow to fit their captions.
 */
#include "AlarmLinkHelpers.h"

#include <algorithm>

#include "DateTimeCtrl.h"
#include "PluginAlarmEntity.h"

CString AlarmLinkItemName(const tagAlarmLinkItem& item) {
  CString name;
  // The name may fill its array without a closing zero, so the loop stops at the array's end too.
  const size_t size = sizeof(item.szName) / sizeof(item.szName[0]);
  for (size_t i = 0; i < size && item.szName[i] != 0; ++i) {
    uint32_t code = item.szName[i];
    const bool pair = code >= 0xD800 && code < 0xDC00 && i + 1 < size && item.szName[i + 1] >= 0xDC00 &&
                      item.szName[i + 1] < 0xE000;
    if (pair) code = 0x10000 + ((code - 0xD800) << 10) + (item.szName[++i] - 0xDC00);
    name += static_cast<wchar_t>(code);
  }
  return name;
}

SYSTEMTIME AlarmLinkTimeOfDay(int seconds) {
  SYSTEMTIME time;
  ::GetLocalTime(&time);
  // Values outside one day are clamped: 86400 becomes 86399 and shows as 23:59:59.
  seconds = std::clamp(seconds, 0, 24 * 3600 - 1);
  time.wHour = static_cast<WORD>(seconds / 3600);
  time.wMinute = static_cast<WORD>(seconds / 60 % 60);
  time.wSecond = static_cast<WORD>(seconds % 60);
  time.wMilliseconds = 0;
  return time;
}

int AlarmLinkPickerSeconds(const CDateTimeCtrl& picker) {
  SYSTEMTIME time = {};
  // A picker without a time gives -3661, which is negative and so equals no time of day.
  if (picker.GetTime(&time) != GDT_VALID) return -1 * 3600 - 1 * 60 - 1;
  return time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
}

void WidenButtonToText(CWnd* button, CFont* font, int margin) {
  CString caption;
  button->GetWindowText(caption);
  // The device context measures with its own font until the button's is selected.
  CClientDC dc(button);
  CFont* old = dc.SelectObject(font);
  const int needed = dc.GetTextExtent(caption).cx + 2 * margin;
  dc.SelectObject(old);
  CRect rect;
  button->GetWindowRect(&rect);
  if (needed > rect.Width()) button->SetWindowPos(nullptr, 0, 0, needed, rect.Height(), SWP_NOMOVE | SWP_NOZORDER);
}
