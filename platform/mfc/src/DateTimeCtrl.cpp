/*
 * Wraps the Win32 date and time picker and converts between its SYSTEMTIME messages and the CTime
 * and COleDateTime classes. The typed overloads check or convert their value first, then go
 * through the SYSTEMTIME overloads, so "no date" travels as a null pointer on the way in and as
 * GDT_NONE on the way out.
 */
#include "DateTimeCtrl.h"

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(DATETIMEPICK_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

// Returns the GDT code, not a BOOL: GDT_VALID is 0, so compare with it by name. On other results
// timeDest keeps its old value.
DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
  SYSTEMTIME time{};
  const DWORD result = GetTime(&time);
  if (result == GDT_VALID) timeDest = CTime(time);
  return result;
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const {
  SYSTEMTIME time{};
  const DWORD result = GetTime(&time);
  if (result == GDT_VALID) {
    timeDest = COleDateTime(time);
  } else if (result == GDT_NONE) {
    // An unchecked picker is a successful read here: the caller gets TRUE and must look at the
    // null status.
    timeDest.SetStatus(COleDateTime::null);
  } else {
    return FALSE;
  }
  return TRUE;
}

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew) {
  return (BOOL)SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, (LPARAM)pTimeNew);
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
  // The cast picks the LPSYSTEMTIME overload; a bare nullptr would fit the CTime pointer overload
  // equally well.
  if (pTimeNew == nullptr) return SetTime(static_cast<LPSYSTEMTIME>(nullptr));
  SYSTEMTIME time{};
  if (!pTimeNew->GetAsSystemTime(time)) return FALSE;
  return SetTime(&time);
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew) {
  if (timeNew.GetStatus() == COleDateTime::null) return SetTime(static_cast<LPSYSTEMTIME>(nullptr));
  SYSTEMTIME time{};
  if (timeNew.GetStatus() != COleDateTime::valid || !timeNew.GetAsSystemTime(time)) return FALSE;
  return SetTime(&time);
}

DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
  SYSTEMTIME range[2] = {};
  const DWORD flags = (DWORD)SendMessage(DTM_GETRANGE, 0, (LPARAM)range);
  // Either output may be null. The GDTR_MIN and GDTR_MAX bits returned tell which of the two
  // limits is set.
  if (pMinRange) *pMinRange = range[0];
  if (pMaxRange) *pMaxRange = range[1];
  return flags;
}

BOOL CDateTimeCtrl::SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange) {
  SYSTEMTIME range[2] = {};
  DWORD flags = 0;
  // A bound that is null, not valid or not convertible is left out without failing the call. With
  // only a good minimum, flags is GDTR_MIN and range[1] stays zeroed.
  if (pMinRange && pMinRange->GetStatus() == COleDateTime::valid && pMinRange->GetAsSystemTime(range[0])) {
    flags |= GDTR_MIN;
  }
  if (pMaxRange && pMaxRange->GetStatus() == COleDateTime::valid && pMaxRange->GetAsSystemTime(range[1])) {
    flags |= GDTR_MAX;
  }
  return (BOOL)SendMessage(DTM_SETRANGE, flags, (LPARAM)range);
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange) {
  SYSTEMTIME range[2] = {};
  DWORD flags = 0;
  if (pMinRange && pMinRange->GetAsSystemTime(range[0])) flags |= GDTR_MIN;
  if (pMaxRange && pMaxRange->GetAsSystemTime(range[1])) flags |= GDTR_MAX;
  return (BOOL)SendMessage(DTM_SETRANGE, flags, (LPARAM)range);
}

CWnd* CDateTimeCtrl::GetMonthCalCtrl() const {
  // The calendar exists only while it is dropped down, so expect null at other times and don't
  // keep the result after it closes.
  HWND calendar = (HWND)SendMessage(DTM_GETMONTHCAL);
  return calendar ? CWnd::FromHandle(calendar) : nullptr;
}
