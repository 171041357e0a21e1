// CDateTimeCtrl: the date-time picker control.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "OleDateTime.h"
#include "Time.h"
#include "Wnd.h"

class CFont;

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)
 public:
  CDateTimeCtrl() = default;

  using CWnd::Create;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // GDT_VALID with the time, GDT_NONE when a picker with DTS_SHOWNONE is unchecked.
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const { return (DWORD)SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)pTimeDest); }
  DWORD GetTime(CTime& timeDest) const;
  // An unchecked picker gives a null COleDateTime.
  BOOL GetTime(COleDateTime& timeDest) const;
  // Null unchecks a picker with DTS_SHOWNONE.
  BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr);
  BOOL SetTime(const CTime* pTimeNew);
  BOOL SetTime(const CTime& timeNew) { return SetTime(&timeNew); }
  // A null COleDateTime unchecks; an invalid one changes nothing.
  BOOL SetTime(const COleDateTime& timeNew);
  BOOL SetFormat(LPCTSTR pstrFormat) { return (BOOL)SendMessage(DTM_SETFORMATW, 0, (LPARAM)pstrFormat); }

  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
  BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);
  BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);

  // The month calendar while it is dropped down, else null.
  CWnd* GetMonthCalCtrl() const;
  COLORREF GetMonthCalColor(int iColor) const { return (COLORREF)SendMessage(DTM_GETMCCOLOR, iColor); }
  COLORREF SetMonthCalColor(int iColor, COLORREF ref) { return (COLORREF)SendMessage(DTM_SETMCCOLOR, iColor, ref); }
  void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE) { SendMessage(DTM_SETMCFONT, (WPARAM)hFont, bRedraw); }
};
