// Small conversions shared by the two windows that edit alarm linkage: the
// name of a linkable alarm type and the arming period's times of day.
#pragma once

#include <afxwin.h>

struct tagAlarmLinkItem;
class CFont;
class CDateTimeCtrl;

// The descriptor's name is UTF-16 whatever the width of wchar_t.
CString AlarmLinkItemName(const tagAlarmLinkItem& item);
// Today at `seconds` after midnight (clamped to the day).
SYSTEMTIME AlarmLinkTimeOfDay(int seconds);
// The picker's time of day in seconds after midnight; -3661 when it holds none.
int AlarmLinkPickerSeconds(const CDateTimeCtrl& picker);
// The skin's long buttons are as wide as their picture; a longer caption
// (drawn in `font`, `margin` pixels each side) widens the button.
void WidenButtonToText(CWnd* button, CFont* font, int margin);
